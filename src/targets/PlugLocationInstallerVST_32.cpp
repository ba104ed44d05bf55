#include "targets/PlugLocationInstallerVST_32.h"

juce::String MainContentComponent::PlugLocationInstallerVST_32::getKindName()
{
    return "VST";
}

bool MainContentComponent::PlugLocationInstallerVST_32::is64Bit()
{
    return false;
}

juce::File MainContentComponent::PlugLocationInstallerVST_32::getInitialLocation()
{
    return findVst2Location (owner->programFilesFolder);
}

juce::String MainContentComponent::PlugLocationInstallerVST_32::getFileName()
{
    return owner->productName + ".dll";
}
