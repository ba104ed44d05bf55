// The location finders of the plug-in rows: where an earlier installation
// of this target lies, or else the format's usual folder (LocationFinder),
// searched behind the window that shows a long search.

#include "settings/VendorFolder.h"
#include "targets/PluginLocationInstaller.h"
#include "targets/SearchFileThread.h"

using namespace engine;

namespace targets
{
LocationFinder RowOwner::PluginLocationInstaller::getLocationFinder()
{
    return { location, getFileName(), settings::vendorFolder, [] (const juce::File& folder, int whatToLookFor, const juce::String& name)
             {
        juce::File hit;
        return searchFirst (folder, whatToLookFor, name, hit) ? hit : juce::File();
            } };
}

juce::File RowOwner::PluginLocationInstaller::takeProposal (const LocationFinder::Proposal& proposal)
{
    if (proposal.status.isNotEmpty())
        owner->showStatus (proposal.status);

    if (! proposal.ticked)
        enableToggle.setToggleState (false, juce::dontSendNotification);

    return proposal.folder;
}

juce::File RowOwner::PluginLocationInstaller::findVst3Location (const juce::String& programFiles)
{
    return takeProposal (getLocationFinder().findVst3 (programFiles));
}

juce::File RowOwner::PluginLocationInstaller::findVst2Location (const juce::String& programFiles)
{
    return takeProposal (getLocationFinder().findVst2 (programFiles));
}
} // namespace targets
