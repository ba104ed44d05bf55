/*
 * Mounts a size-limited tmpfs with the system's mount command, makes it read-only or full on
 * request and unmounts it at the end if mounting had worked.
 */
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

// Call this only while `mounted` is true, or the filler grows on the file system underneath. The
// gap is written first, while there is room: with 16, the filler takes the rest and deleting the
// gap frees 16 KB.
void ScopedMount::fill (int kilobytesFree)
{
    const auto gap = folder.getChildFile ("gap");

    if (kilobytesFree > 0)
        run ({ "dd", "if=/dev/zero", "of=" + gap.getFullPathName(), "bs=1k", "count=" + juce::String (kilobytesFree) });

    // dd stops at the first failed write: the volume is then full.
    run ({ "dd", "if=/dev/zero", "of=" + folder.getChildFile ("filler").getFullPathName(), "bs=1k" });
    gap.deleteFile();
}
} // namespace testing_support
