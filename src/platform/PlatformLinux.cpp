#include "platform/Platform.h"

#if ! JUCE_WINDOWS

    #include <cerrno>
    #include <cstring>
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
        .getChildFile (".local/share/Kestrune/Program Files")
        .getFullPathName();
}

juce::String getLogonName()
{
    return juce::SystemStats::getLogonName();
}

juce::Result createSymbolicLink (const juce::File& link, const juce::String& targetFullPath, bool)
{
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

    while (::stat (existing.getFullPathName().toRawUTF8(), &info) != 0)
    {
        if (existing.getParentDirectory() == existing)
            return "/";

        existing = existing.getParentDirectory();
    }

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

namespace
{
/** Adds the owner's write permission to `path` unless it is a link or
    already has it; JUCE's setReadOnly (false) would add everyone's. */
bool addOwnerWrite (const juce::String& path)
{
    struct stat info;

    if (::lstat (path.toRawUTF8(), &info) != 0)
        return false;

    if (S_ISLNK (info.st_mode) || (info.st_mode & S_IWUSR) != 0)
        return true;

    return ::chmod (path.toRawUTF8(), (info.st_mode & 07777) | S_IWUSR) == 0;
}
} // namespace

bool allowDeletion (const juce::File& file)
{
    const auto parent = file.getParentDirectory();
    const auto parentOk = parent == file || addOwnerWrite (parent.getFullPathName());
    return addOwnerWrite (file.getFullPathName()) && parentOk;
}

bool setHidden (const juce::File&, bool) { return true; }

void restrictDllSearchPath() {}

void useFineTimerResolution() {}
} // namespace platform

#endif
