#include "targets/PlugLocationInstallerVST_32.h"

#include "payload/ArchiveLayout.h"

namespace targets
{
juce::String RowOwner::PlugLocationInstallerVST_32::getKindName()
{
    return "VST";
}

bool RowOwner::PlugLocationInstallerVST_32::is64Bit()
{
    return false;
}

juce::File RowOwner::PlugLocationInstallerVST_32::getInitialLocation()
{
    return findVst2Location (owner->getProgramFilesFolder (false));
}

juce::String RowOwner::PlugLocationInstallerVST_32::getArchivePath()
{
    return payload::layout::vst32.getArchivePath (owner->getProductName());
}

juce::String RowOwner::PlugLocationInstallerVST_32::getFileName()
{
    return payload::layout::vst32.getFileName (owner->getProductName());
}
} // namespace targets
