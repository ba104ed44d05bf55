#include "targets/PlugLocationInstallerVST3_64.h"

#include "payload/ArchiveLayout.h"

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

juce::String MainContentComponent::PlugLocationInstallerVST3_64::getArchivePath()
{
    return payload::layout::vst3_64.getArchivePath (owner->productName);
}

juce::String MainContentComponent::PlugLocationInstallerVST3_64::getFileName()
{
    return payload::layout::vst3_64.getFileName (owner->productName);
}
