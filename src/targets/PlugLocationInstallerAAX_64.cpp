#include "targets/PlugLocationInstallerAAX_64.h"

#include "targets/SearchFileThread.h"

juce::String MainContentComponent::PlugLocationInstallerAAX_64::getKindName()
{
    return "AAX";
}

bool MainContentComponent::PlugLocationInstallerAAX_64::is64Bit()
{
    return true;
}

juce::File MainContentComponent::PlugLocationInstallerAAX_64::getInitialLocation()
{
    const auto name = getFileName();
    const auto pf = owner->programFiles64Folder;
    const juce::File stored (location.isNotEmpty() && juce::File::isAbsolutePath (location) ? juce::File (location) : juce::File());
    const auto storedSet = location.isNotEmpty() && stored.isDirectory();
    const juce::File plugIns (folders::avidPlugIns (pf));
    const juce::File vendor (folders::avidVendor (pf));

    auto firstHitParent = [&] (const juce::File& folder, juce::File& result)
    {
        juce::Array<juce::File> hits;

        if (searchFiles (hits, juce::File::findDirectories, folder, true, name) > 0)
        {
            result = hits.getFirst().getParentDirectory();
            return true;
        }

        return false;
    };

    juce::File result;

    if (storedSet && stored.getChildFile (name).isDirectory())
    {
        owner->showStatus ("File found in old location");
        return stored;
    }

    if (storedSet && firstHitParent (stored, result))
        return result;

    if (plugIns.isDirectory() && firstHitParent (plugIns, result))
        return result;

    if (storedSet)
        return stored;

    if (vendor.isDirectory() || plugIns.isDirectory())
        return vendor;

    enableToggle.setToggleState (false, juce::dontSendNotification);
    return vendor;
}

juce::String MainContentComponent::PlugLocationInstallerAAX_64::getArchivePath()
{
    return "AAX/" + getFileName() + "/";
}

bool MainContentComponent::PlugLocationInstallerAAX_64::isPackage()
{
    return true;
}

juce::String MainContentComponent::PlugLocationInstallerAAX_64::getFileName()
{
    return owner->productName + ".aaxplugin";
}
