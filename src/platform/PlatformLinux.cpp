#include "platform/Platform.h"

#if ! JUCE_WINDOWS

    #include <cerrno>
    #include <cstring>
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

void restrictDllSearchPath() {}
} // namespace platform

#endif
