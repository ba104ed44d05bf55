/*
 * Creates a uniquely named home folder with a temporary folder inside, points the environment at
 * both and deletes the tree at the end.
 */
#include "support/TestHome.h"

#include <cstdlib>

namespace testing_support
{
TestHome::TestHome()
{
    char folder[] = "/tmp/kestrune-home-XXXXXX";

    // `home` then stays empty, and the destructor deletes nothing.
    if (::mkdtemp (folder) == nullptr)
        return;

    home = juce::File (folder);
    ::setenv ("HOME", folder, 1);
    const auto temp = home.getChildFile ("tmp");
    temp.createDirectory();
    ::setenv ("TMPDIR", temp.getFullPathName().toRawUTF8(), 1);
}

TestHome::~TestHome()
{
    if (home != juce::File())
        home.deleteRecursively();
}
} // namespace testing_support
