#include "support/ScopedMount.h"

namespace testing_support
{
namespace
{
bool run (const juce::StringArray& command)
{
    juce::ChildProcess process;
    return process.start (command, 0) && process.waitForProcessToFinish (10000) && process.getExitCode() == 0;
}
} // namespace

ScopedMount::ScopedMount (const juce::File& at, int kilobytes)
    : folder (at)
{
    folder.createDirectory();
    mounted = run ({ "mount", "-t", "tmpfs", "-o", "size=" + juce::String (kilobytes) + "k", "tmpfs", folder.getFullPathName() });
}

ScopedMount::~ScopedMount()
{
    if (mounted)
        run ({ "umount", folder.getFullPathName() });
}

bool ScopedMount::remount (bool readOnly)
{
    return run ({ "mount", "-o", readOnly ? "remount,ro" : "remount,rw", folder.getFullPathName() });
}

void ScopedMount::fill()
{
    // dd stops at the first failed write: the volume is then full.
    run ({ "dd", "if=/dev/zero", "of=" + folder.getChildFile ("filler").getFullPathName(), "bs=1k" });
}
} // namespace testing_support
