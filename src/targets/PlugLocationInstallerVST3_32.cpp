#include "targets/PlugLocationInstallerVST3_32.h"

juce::String MainContentComponent::PlugLocationInstallerVST3_32::getKindName()
{
    return "VST3";
}

bool MainContentComponent::PlugLocationInstallerVST3_32::is64Bit()
{
    return false;
}

juce::File MainContentComponent::PlugLocationInstallerVST3_32::getInitialLocation()
{
    return findVst3Location (owner->programFilesFolder);
}

juce::String MainContentComponent::PlugLocationInstallerVST3_32::getFileName()
{
    return owner->productName + ".vst3";
}
