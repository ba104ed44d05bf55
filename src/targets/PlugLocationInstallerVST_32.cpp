#include "targets/PlugLocationInstallerVST_32.h"

#include "payload/ArchiveLayout.h"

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

juce::String MainContentComponent::PlugLocationInstallerVST_32::getArchivePath()
{
    return payload::layout::vst32.getArchivePath (owner->productName);
}

juce::String MainContentComponent::PlugLocationInstallerVST_32::getFileName()
{
    return payload::layout::vst32.getFileName (owner->productName);
}
