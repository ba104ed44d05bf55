#include "targets/PlugLocationInstallerVST3_64.h"

juce::String MainContentComponent::PlugLocationInstallerVST3_64::getKindName()
{
    return "VST3";
}

bool MainContentComponent::PlugLocationInstallerVST3_64::is64Bit()
{
    return true;
}

juce::File MainContentComponent::PlugLocationInstallerVST3_64::getInitialLocation()
{
    return findVst3Location (owner->programFiles64Folder);
}

juce::String MainContentComponent::PlugLocationInstallerVST3_64::getFileName()
{
    return owner->productName + ".vst3";
}
