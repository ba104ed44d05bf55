#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
// Without an application factory JUCE behaves as a plug-in inside a host and
// leaves out its X error handlers.
juce::JUCEApplicationBase* createNoApplication()
{
    return nullptr;
}
} // namespace

int main (int argc, char** argv)
{
    // Settings and the program-files folder live below the home folder:
    // every run starts from an empty one. The temporary folder too, so that
    // test processes that CTest runs side by side never share a folder.
    char home[] = "/tmp/kestrune-home-XXXXXX";

    if (::mkdtemp (home) != nullptr)
    {
        ::setenv ("HOME", home, 1);
        const auto temp = juce::File (home).getChildFile ("tmp");
        temp.createDirectory();
        ::setenv ("TMPDIR", temp.getFullPathName().toRawUTF8(), 1);
    }

    juce::JUCEApplicationBase::createInstance = &createNoApplication;
    juce::ScopedJuceInitialiser_GUI gui;
    ::testing::InitGoogleTest (&argc, argv);
    auto result = RUN_ALL_TESTS();
    juce::File (home).deleteRecursively();
    return result;
}
