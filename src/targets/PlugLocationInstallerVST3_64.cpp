/*
 * Supplies the 64-bit VST3 specifics to the shared install steps; installTarget reads the archive
 * path and writes to the file name inside the planned folder.
 */
#include "targets/PlugLocationInstallerVST3_64.h"

#include "payload/ArchiveLayout.h"

namespace targets
{
juce::String RowOwner::PlugLocationInstallerVST3_64::getKindName()
{
    return "VST3";
}

bool RowOwner::PlugLocationInstallerVST3_64::is64Bit()
{
    return true;
}

juce::File RowOwner::PlugLocationInstallerVST3_64::getInitialLocation()
{
    // The argument has to agree with is64Bit, as the 32-bit row passes false here.
    return findVst3Location (owner->getProgramFilesFolder (true));
}

juce::String RowOwner::PlugLocationInstallerVST3_64::getArchivePath()
{
    return payload::layout::vst3_64.getArchivePath (owner->getProductName());
}

juce::String RowOwner::PlugLocationInstallerVST3_64::getFileName()
{
    return payload::layout::vst3_64.getFileName (owner->getProductName());
}
} // namespace targets
