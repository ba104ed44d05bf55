/*
 * Supplies the 32-bit VST3 specifics to the shared install steps, with archive path and file name
 * taken from one layout entry.
 */
#include "targets/PlugLocationInstallerVST3_32.h"

#include "payload/ArchiveLayout.h"

namespace targets
{
// The 64-bit row returns the same name, so only is64Bit tells the two apart.
juce::String RowOwner::PlugLocationInstallerVST3_32::getKindName()
{
    return "VST3";
}

bool RowOwner::PlugLocationInstallerVST3_32::is64Bit()
{
    return false;
}

juce::File RowOwner::PlugLocationInstallerVST3_32::getInitialLocation()
{
    // The search can also untick this row, through takeProposal.
    return findVst3Location (owner->getProgramFilesFolder (false));
}

juce::String RowOwner::PlugLocationInstallerVST3_32::getArchivePath()
{
    return payload::layout::vst3_32.getArchivePath (owner->getProductName());
}

juce::String RowOwner::PlugLocationInstallerVST3_32::getFileName()
{
    return payload::layout::vst3_32.getFileName (owner->getProductName());
}
} // namespace targets
