#include "targets/PlugLocationInstallerVST_64.h"

juce::String MainContentComponent::PlugLocationInstallerVST_64::getKindName()
{
    return "VST";
}

bool MainContentComponent::PlugLocationInstallerVST_64::is64Bit()
{
    return true;
}

juce::File MainContentComponent::PlugLocationInstallerVST_64::getInitialLocation()
{
    return findVst2Location (owner->programFiles64Folder);
}

juce::String MainContentComponent::PlugLocationInstallerVST_64::getFileName()
{
    return owner->productName + ".dll";
}
