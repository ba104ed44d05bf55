#include "targets/PlugLocationInstallerAAX_64.h"

#include "payload/ArchiveLayout.h"
#include "targets/SearchFileThread.h"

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
    const auto name = getFileName();
    const auto pf = owner->getProgramFilesFolder (true);
    const juce::File plugIns (folders::avidPlugIns (pf));
    const juce::File vendor (folders::avidVendor (pf));
    const auto [stored, searchStored, proposeStored] = getStoredFolder ({ plugIns });
    const auto storedSet = stored != juce::File();

    // The parent of the first bundle folder a search finds.
    auto firstHitParent = [&] (const juce::File& folder, juce::File& result)
    {
        if (! searchFirst (folder, juce::File::findDirectories, name, result))
            return false;

        result = result.getParentDirectory();
        return true;
    };

    juce::File result;

    if (storedSet && stored.getChildFile (name).isDirectory())
    {
        owner->showStatus ("File found in old location");
        return stored;
    }

    if (searchStored && firstHitParent (stored, result))
        return result;

    if (plugIns.isDirectory() && firstHitParent (plugIns, result))
        return result;

    if (proposeStored)
        return stored;

    if (vendor.isDirectory() || plugIns.isDirectory())
        return vendor;

    enableToggle.setToggleState (false, juce::dontSendNotification);
    return vendor;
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
