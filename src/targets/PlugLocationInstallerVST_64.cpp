#include "targets/PlugLocationInstallerVST_64.h"

#include "payload/ArchiveLayout.h"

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

juce::String MainContentComponent::PlugLocationInstallerVST_64::getArchivePath()
{
    return payload::layout::vst64.getArchivePath (owner->productName);
}

juce::String MainContentComponent::PlugLocationInstallerVST_64::getFileName()
{
    return payload::layout::vst64.getFileName (owner->productName);
}
