#include "targets/LibraryInstaller.h"

#include "payload/ArchiveLayout.h"

bool RowOwner::LibraryInstaller::hidesSettings()
{
    return true;
}

juce::String RowOwner::LibraryInstaller::getDisplayName()
{
    return owner->productName + " Content Library";
}

juce::String RowOwner::LibraryInstaller::getKindName()
{
    return "ContentLibrary";
}

bool RowOwner::LibraryInstaller::is64Bit()
{
    return false;
}

juce::File RowOwner::LibraryInstaller::getInitialLocation()
{
    // Always the product's common folder, whatever an earlier run stored.
    return getCommonProductFolder (owner->productName);
}

juce::String RowOwner::LibraryInstaller::getSettingsId()
{
    return getKindName();
}

juce::String RowOwner::LibraryInstaller::getArchivePath()
{
    return payload::layout::contentLibrary.getArchivePath (owner->productName);
}

bool RowOwner::LibraryInstaller::isPackage()
{
    return payload::layout::contentLibrary.isBundle;
}

juce::String RowOwner::LibraryInstaller::getFilePattern()
{
    return "*.tesk3;*.tesk3_relocated;*.txt";
}

juce::String RowOwner::LibraryInstaller::getFileName()
{
    return payload::layout::contentLibrary.getFileName (owner->productName);
}
