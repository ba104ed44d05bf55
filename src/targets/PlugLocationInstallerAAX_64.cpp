/*
 * Supplies the AAX specifics that the base class's install steps ask for; archive path, bundle
 * flag and file name come from the same layout entry and so stay in step.
 */
#include "targets/PlugLocationInstallerAAX_64.h"

#include "payload/ArchiveLayout.h"

namespace targets
{
juce::String RowOwner::PlugLocationInstallerAAX_64::getKindName()
{
    return "AAX";
}

bool RowOwner::PlugLocationInstallerAAX_64::is64Bit()
{
    return true;
}

juce::File RowOwner::PlugLocationInstallerAAX_64::getInitialLocation()
{
    // More than a lookup: takeProposal may also add a status line and untick the row.
    return takeProposal (getLocationFinder().findAax (owner->getProgramFilesFolder (true)));
}

juce::String RowOwner::PlugLocationInstallerAAX_64::getArchivePath()
{
    return payload::layout::aax64.getArchivePath (owner->getProductName());
}

bool RowOwner::PlugLocationInstallerAAX_64::isPackage()
{
    return payload::layout::aax64.isBundle;
}

juce::String RowOwner::PlugLocationInstallerAAX_64::getFileName()
{
    return payload::layout::aax64.getFileName (owner->getProductName());
}
} // namespace targets
