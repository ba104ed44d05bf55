#include "targets/LibraryInstaller.h"

#include "payload/ArchiveLayout.h"
#include "settings/VendorFolder.h"

using namespace engine;
using namespace settings;

namespace targets
{
bool RowOwner::LibraryInstaller::hidesSettings()
{
    return true;
}

juce::String RowOwner::LibraryInstaller::getDisplayName()
{
    return owner->getProductName() + " Content Library";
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
    return getCommonProductFolder (owner->getProductName());
}

juce::String RowOwner::LibraryInstaller::getSettingsId()
{
    return getKindName();
}

juce::String RowOwner::LibraryInstaller::getArchivePath()
{
    return payload::layout::contentLibrary.getArchivePath (owner->getProductName());
}

bool RowOwner::LibraryInstaller::isPackage()
{
    return payload::layout::contentLibrary.isBundle;
}

juce::String RowOwner::LibraryInstaller::getFilePattern()
{
    return payload::layout::contentLibrary.ownFilesPattern;
}

juce::String RowOwner::LibraryInstaller::getFileName()
{
    return payload::layout::contentLibrary.getFileName (owner->getProductName());
}

juce::File RowOwner::LibraryInstaller::getFixedFolderAbove()
{
    // The program, not the user, puts the library below the all-users
    // folder, where standard users may create folders: a link planted on
    // the way (the vendor's or the product's folder) would turn an elevated
    // run's writes and deletions elsewhere.
    return getCommonProductFolder (owner->getProductName()).getParentDirectory();
}
} // namespace targets
