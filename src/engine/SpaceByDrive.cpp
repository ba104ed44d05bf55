#include "engine/SpaceByDrive.h"

#if ! JUCE_WINDOWS
    #include <sys/stat.h>
#else
namespace
{
/** A Windows path's volume: its first three characters ("C:\\"). */
juce::String getRoot (const juce::File& file)
{
    return file.getFullPathName().substring (0, 3);
}
} // namespace
#endif

juce::File getNearestExistingFolder (const juce::File& file)
{
    auto existing = file;

    while (! existing.exists() && existing.getParentDirectory() != existing)
        existing = existing.getParentDirectory();

    return existing;
}

juce::int64 getFreeBytesFor (const juce::File& file)
{
    // JUCE's query gives up when no folder exists within five levels above
    // the path, and a new folder tree can be deeper than that.
    const auto available = getNearestExistingFolder (file).getBytesFreeOnVolume() - spaceReserveBytes;
    return available > 0 ? available : 0;
}

juce::String getDriveKey (const juce::File& file)
{
#if JUCE_WINDOWS
    return getRoot (file) + " " + file.getVolumeLabel();
#else
    // No drive letters here: the volume is named by its mount point, the
    // topmost folder on the same device as the nearest existing ancestor.
    const auto existing = getNearestExistingFolder (file);

    struct stat info
    {
    };

    if (::stat (existing.getFullPathName().toRawUTF8(), &info) != 0)
        return "/ " + file.getVolumeLabel();

    auto mountPoint = existing;

    for (auto parent = existing.getParentDirectory(); parent != mountPoint; parent = parent.getParentDirectory())
    {
        struct stat parentInfo
        {
        };

        if (::stat (parent.getFullPathName().toRawUTF8(), &parentInfo) != 0 || parentInfo.st_dev != info.st_dev)
            break;

        mountPoint = parent;
    }

    return mountPoint.getFullPathName() + " " + file.getVolumeLabel();
#endif
}

juce::String DriveKeys::get (const juce::File& file)
{
#if JUCE_WINDOWS
    const auto root = getRoot (file);
    const auto known = keysByRoot.find (root);

    if (known != keysByRoot.end())
        return known->second;

    return keysByRoot[root] = getDriveKey (file);
#else
    // The mount point depends on the whole path here.
    return getDriveKey (file);
#endif
}
