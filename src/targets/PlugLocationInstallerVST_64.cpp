#include "targets/PlugLocationInstallerVST_64.h"

#include "payload/ArchiveLayout.h"

namespace targets
{
juce::String RowOwner::PlugLocationInstallerVST_64::getKindName()
{
    return "VST";
}

bool RowOwner::PlugLocationInstallerVST_64::is64Bit()
{
    return true;
}

juce::File RowOwner::PlugLocationInstallerVST_64::getInitialLocation()
{
    return findVst2Location (owner->getProgramFilesFolder (true));
}

juce::String RowOwner::PlugLocationInstallerVST_64::getArchivePath()
{
    return payload::layout::vst64.getArchivePath (owner->getProductName());
}

juce::String RowOwner::PlugLocationInstallerVST_64::getFileName()
{
    return payload::layout::vst64.getFileName (owner->getProductName());
}
} // namespace targets
