/*
 * Answers the platform queries with POSIX calls and fixed values. The file queries start from
 * lstat(), which describes a link itself, while the volume search uses stat(), since a path
 * through a link lies on the volume the link leads to. The folder walk calls itself for each
 * subfolder, and a visitor's false travels back up through every level.
 */
#include "platform/Platform.h"

#include "platform/ApplicationName.h"

#if ! JUCE_WINDOWS

    #include <cerrno>
    #include <cstring>
    #include <dirent.h>
    #include <sys/stat.h>
    #include <unistd.h>

namespace platform
{
bool isOperatingSystem64Bit()
{
    return false;
}

juce::String getProgramFilesFolder()
{
    // JUCE answers /usr here; the demo must never write into system folders.
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory)
        .getChildFile (".local/share")
        .getChildFile (applicationName)
        .getChildFile ("Program Files")
        .getFullPathName();
}

juce::File getAllUsersFolder()
{
    return juce::File (getProgramFilesFolder()).getSiblingFile ("ProgramData");
}

juce::String getLogonName()
{
    return juce::SystemStats::getLogonName();
}

juce::Result createSymbolicLink (const juce::File& link, const juce::String& targetFullPath, bool)
{
    // The target need not exist, and a POSIX link does not record whether it leads to a folder, so
    // that argument goes unused.
    if (::symlink (targetFullPath.toRawUTF8(), link.getFullPathName().toRawUTF8()) == 0)
        return juce::Result::ok();

    return juce::Result::fail (std::strerror (errno));
}

juce::String getVolumeRoot (const juce::File& file)
{
    auto existing = file;
    struct stat info
    {
    };

    // The path may not exist yet, so the search climbs to the nearest ancestor that answers;
    // `info` then holds that one's device.
    while (::stat (existing.getFullPathName().toRawUTF8(), &info) != 0)
    {
        if (existing.getParentDirectory() == existing)
            return "/";

        existing = existing.getParentDirectory();
    }

    auto mountPoint = existing;

    // With /mnt/usb/a and /mnt/usb on one device and /mnt on another, the climb stops at /mnt/usb.
    // The root is its own parent, which ends the loop there.
    for (auto parent = existing.getParentDirectory(); parent != mountPoint; parent = parent.getParentDirectory())
    {
        struct stat parentInfo
        {
        };

        if (::stat (parent.getFullPathName().toRawUTF8(), &parentInfo) != 0 || parentInfo.st_dev != info.st_dev)
            break;

        mountPoint = parent;
    }

    return mountPoint.getFullPathName();
}

bool namesIgnoreCase()
{
    return false;
}

bool isLink (const juce::File& file)
{
    struct stat info;
    return ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISLNK (info.st_mode);
}

FileFacts getFileFacts (const juce::File& file)
{
    FileFacts facts;
    struct stat info;

    if (::lstat (file.getFullPathName().toRawUTF8(), &info) != 0)
        return facts;

    if (S_ISLNK (info.st_mode))
    {
        facts.kind = FileFacts::Kind::link;
    }
    else if (S_ISDIR (info.st_mode))
    {
        facts.kind = FileFacts::Kind::folder;
    }
    else
    {
        facts.kind = FileFacts::Kind::file;
        facts.size = (juce::int64) info.st_size;
        // 5 s and 250000000 ns give 5250.
        facts.modified = (juce::int64) info.st_mtim.tv_sec * 1000 + (juce::int64) info.st_mtim.tv_nsec / 1000000;
    }

    return facts;
}

bool forEachEntry (const juce::File& folder, bool recursive, int whatToLookFor, const EntryVisitor& visit)
{
    // JUCE's iterator asks stat() and access() about every entry; the entry's
    // type from readdir() is all a search by name needs, which keeps the walk
    // near the speed of find(1).
    auto* dir = ::opendir (folder.getFullPathName().toRawUTF8());

    // True lets the calling level go on with its other entries; false would end the whole walk.
    if (dir == nullptr)
        return true;

    const auto prefix = juce::File::addTrailingSeparator (folder.getFullPathName());
    auto keepGoing = true;

    while (keepGoing)
    {
        const auto* entry = ::readdir (dir);

        if (entry == nullptr)
            break;

        const juce::String name (juce::CharPointer_UTF8 (entry->d_name));

        // A hidden folder left out here is not entered either, so nothing below it is listed.
        if (name.containsOnly (".") || ((whatToLookFor & juce::File::ignoreHiddenFiles) != 0 && name.startsWithChar ('.')))
            continue;

        auto isFolder = entry->d_type == DT_DIR;
        auto isLinkEntry = entry->d_type == DT_LNK;

        // Some file systems leave the type unknown, and then it has to be asked for.
        if (entry->d_type == DT_UNKNOWN || isLinkEntry)
        {
            // A link counts as what it leads to, as JUCE's iterator has it.
            const auto path = (prefix + name).toStdString();
            struct stat info;
            isLinkEntry = isLinkEntry || (::lstat (path.c_str(), &info) == 0 && S_ISLNK (info.st_mode));
            // stat() fails on a link whose target is gone, so such a link counts as a file.
            isFolder = ::stat (path.c_str(), &info) == 0 && S_ISDIR (info.st_mode);
        }

        if ((whatToLookFor & (isFolder ? juce::File::findDirectories : juce::File::findFiles)) != 0)
            keepGoing = visit (prefix, name);

        // A folder is entered even when only files were asked for. Its parent stays open
        // meanwhile, so the walk holds one descriptor for each level of depth.
        if (keepGoing && recursive && isFolder && ! isLinkEntry)
            keepGoing = forEachEntry (juce::File (prefix + name), true, whatToLookFor, visit);
    }

    ::closedir (dir);
    return keepGoing;
}

void restrictDllSearchPath() {}

void useFineTimerResolution() {}
} // namespace platform

#endif
