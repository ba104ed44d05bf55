#include "targets/LibraryInstaller.h"

#include "payload/ArchiveLayout.h"

bool MainContentComponent::LibraryInstaller::hidesSettings()
{
    return true;
}

juce::String MainContentComponent::LibraryInstaller::getDisplayName()
{
    return owner->productName + " Content Library";
}

juce::String MainContentComponent::LibraryInstaller::getKindName()
{
    return "ContentLibrary";
}

bool MainContentComponent::LibraryInstaller::is64Bit()
{
    return false;
}

juce::File MainContentComponent::LibraryInstaller::getInitialLocation()
{
    // Always the product's common folder, whatever an earlier run stored.
    return getCommonProductFolder (owner->productName);
}

juce::String MainContentComponent::LibraryInstaller::getSettingsId()
{
    return getKindName();
}

juce::String MainContentComponent::LibraryInstaller::getArchivePath()
{
    return payload::layout::contentLibrary.getArchivePath (owner->productName);
}

bool MainContentComponent::LibraryInstaller::isPackage()
{
    return payload::layout::contentLibrary.isBundle;
}

juce::String MainContentComponent::LibraryInstaller::getFilePattern()
{
    return "*.tesk3;*.tesk3_relocated;*.txt";
}

juce::String MainContentComponent::LibraryInstaller::getFileName()
{
    return payload::layout::contentLibrary.getFileName (owner->productName);
}
