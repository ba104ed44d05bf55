#pragma once

#include "payload/ReturnCode.h"

#include <juce_core/juce_core.h>

/** Where the product archive keeps each part of the product and what the
    installer makes of it. The installer reads the archive by these entries
    and the vendor's check judges it by the same ones, so that an archive the
    check passes is one the installer takes.
*/
namespace payload
{
class Archive;
}

namespace payload::layout
{
/** A text or picture the installer needs before it shows anything. */
struct MetadataEntry
{
    const char* path;
    const char* missingMessage; // the installer's box before it stops
    ReturnCode missingCode;
};

constexpr MetadataEntry productName { "metaData/productName.txt", "missing productName", ReturnCode::missingProductName };
constexpr MetadataEntry productNameAdd { "metaData/productNameAdd.txt", "missing productNameAdd", ReturnCode::missingProductNameAdd };
constexpr MetadataEntry version { "metaData/version.txt", "missing version", ReturnCode::missingVersion };
constexpr MetadataEntry license { "metaData/license.txt", "missing licenseTxt", ReturnCode::missingLicense };
constexpr MetadataEntry logo { "metaData/logo.svg", "missing logo", ReturnCode::missingLogo };

/** The required entries, in the order the installer reads them. */
constexpr MetadataEntry requiredMetadata[] = { productName, productNameAdd, version, license, logo };

/** The installer's one box, before anything else, for an archive that
    cannot be read as a whole (Archive::isReadable). */
struct DamagedArchiveBox
{
    const char* title;
    const char* message;
    ReturnCode code;
};

constexpr DamagedArchiveBox damagedArchive { "Damaged installer", "This installer's data is damaged. Please download the installer again.", ReturnCode::damagedArchive };

/** Optional: the name the text logo shows; the product name when missing. */
constexpr const char* fullNamePath = "metaData/FullName.txt";

/** One kind of install row: where its files lie and when it is offered.
    "{product}" in the patterns stands for the product name. */
struct Row
{
    const char* name; // how the check's messages call the row
    const char* offeredWhen; // entries starting with this make the installer offer the row; nullptr: always
    const char* archivePathPattern; // a bundle's ends with '/'
    const char* fileNamePattern; // the file or bundle written into the chosen folder
    bool isBundle;

    /** A bundle's own files: its removal deletes only these below its
        folder, and the folder once empty. Empty: all of the folder is the
        row's. */
    const char* ownFilesPattern = "";

    juce::String getArchivePath (const juce::String& product) const;
    juce::String getFileName (const juce::String& product) const;
    bool isOffered (const Archive& archive) const;

    /** Why the installer needs this row's files, for the check's messages. */
    juce::String whyNeeded() const;
};

// inline: one object per row in the whole program, so that a row is told by its address.
inline constexpr Row contentLibrary { "content library", "ContentLibrary", "ContentLibrary/", "Library.{product}", true, "*.tesk3;*.tesk3_relocated;*.txt" };
inline constexpr Row vst32 { "VST 32bit", "VST 32bit", "VST 32bit/{product}.dll", "{product}.dll", false };
inline constexpr Row vst64 { "VST 64bit", nullptr, "VST 64bit/{product}.dll", "{product}.dll", false };
inline constexpr Row vst3_32 { "VST3 32bit", "VST3 32bit", "VST3 32bit/{product}.vst3", "{product}.vst3", false };
inline constexpr Row vst3_64 { "VST3 64bit", nullptr, "VST3 64bit/{product}.vst3", "{product}.vst3", false };
inline constexpr Row aax64 { "AAX", nullptr, "AAX/{product}.aaxplugin/", "{product}.aaxplugin", true };

/** Every row, in the order the window shows the offered ones (two to a line)
    and the vendor's check reports on them. */
inline constexpr const Row* rows[] = { &contentLibrary, &vst32, &vst64, &vst3_32, &vst3_64, &aax64 };
} // namespace payload::layout
