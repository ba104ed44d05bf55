#include "engine/ArchiveFolderExtraction.h"
#include "payload/PayloadArchive.h"
#include "platform/Platform.h"
#include "support/TestFiles.h"

using namespace testing_support;

namespace
{
const juce::String aax ("AAX/Lumetra.aaxplugin/");

struct Archive
{
    explicit Archive (const juce::String& name)
        : bytes (loadArchive (name)), zip (payload::openArchive (partsOf (bytes)))
    {
        juce::MemoryInputStream stream (bytes, false);
        crcs = payload::readRecordedCrcs (stream);
    }

    juce::Result extract (const juce::String& prefix, const juce::File& destination, int* written = nullptr, int* unreadable = nullptr)
    {
        return extractArchiveFolder (
            *zip, crcs, prefix, destination, [unreadable]
            { if (unreadable != nullptr) ++*unreadable; },
            written);
    }

    juce::MemoryBlock bytes;
    std::unique_ptr<juce::ZipFile> zip;
    std::vector<juce::uint32> crcs;
};

juce::StringArray filesBelow (const juce::File& folder)
{
    juce::StringArray found;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFilesAndDirectories, juce::File::FollowSymlinks::no))
        found.add (entry.getFile().getRelativePathFrom (folder));

    found.sort (true);
    return found;
}
} // namespace

TEST (Extraction, WritesTheBundlesFoldersFilesAndLinksAndSkipsFoldersNamingIt)
{
    struct Case
    {
        const char* archive;
        juce::String prefix;
        juce::StringArray files;
        int written;
    };
    const Case cases[] = {
        { "links", aax, lines ({ "Contents", "Contents/lib.dll", "Contents/Resources", "Contents/Win32", "Contents/Win32/Lumetra.aaxplugin", "Contents/x64", "Contents/x64/Lumetra.aaxplugin", "desktop.ini", "PlugIn.ico", "Shared", "Shared/lib.dll" }), 6 },
        // "AAX/Lumetra.aaxplugin/./", "AAX/Lumetra.aaxplugin//", "ContentLibrary//"
        { "folders-naming-the-bundle", aax, lines ({ "Contents", "Contents/Resources", "Contents/Win32", "Contents/Win32/Lumetra.aaxplugin", "Contents/x64", "Contents/x64/Lumetra.aaxplugin", "desktop.ini", "PlugIn.ico" }), 4 },
        { "folders-naming-the-bundle", "ContentLibrary/", lines ({ "Presets", "Presets/a.tesk3" }), 1 },
    };

    for (const auto& c : cases)
    {
        Archive archive (c.archive);
        TempFolder temp;
        int written = -1, unreadable = 0;
        const auto result = archive.extract (c.prefix, temp / "bundle", &written, &unreadable);
        ASSERT_TRUE (result.wasOk()) << c.archive << ": " << result.getErrorMessage();
        EXPECT_EQ (filesBelow (temp / "bundle"), c.files) << c.archive << " " << c.prefix;
        EXPECT_EQ (written, c.written) << c.archive << " " << c.prefix;
        EXPECT_EQ (unreadable, 0);
        EXPECT_TRUE (archive.zip != nullptr && checkArchiveFolder (*archive.zip, archive.crcs, c.prefix).wasOk()) << c.archive;
    }

    // The stored link points at its target by the full path.
    Archive links ("links");
    TempFolder temp;
    ASSERT_TRUE (links.extract (aax, temp.folder).wasOk());
    EXPECT_EQ ((temp / "Contents/lib.dll").getLinkedTarget(), temp / "Shared/lib.dll");
}

TEST (Extraction, AnEntryThatWouldLeaveTheBundleEndsItAndNothingLands)
{
    for (auto* name : { "hostile-dotdot", "hostile-dotdot-backslash", "hostile-absolute", "hostile-drive", "hostile-nested-dotdot", "hostile-link" })
    {
        Archive archive (name);
        TempFolder temp;
        juce::File ("/tmp/kestrune-escaped.txt").deleteFile();
        const auto result = archive.extract (aax, temp / "Avid/Plug-Ins/bundle");
        EXPECT_TRUE (result.failed()) << name;
        EXPECT_TRUE (result.getErrorMessage().startsWith ("Refused archive entry outside the destination: AAX/Lumetra.aaxplugin/")) << name << ": " << result.getErrorMessage();

        juce::Array<juce::File> escaped;
        for (const auto& entry : juce::RangedDirectoryIterator (temp.folder, true, "escaped*", juce::File::findFiles, juce::File::FollowSymlinks::no))
            escaped.add (entry.getFile());

        EXPECT_TRUE (escaped.isEmpty()) << name << ": " << escaped.getFirst().getFullPathName();
        EXPECT_FALSE (juce::File ("/tmp/kestrune-escaped.txt").exists()) << name;
    }
}

TEST (Extraction, ALinkOnDiskIsFoundAndRefusedAndADamagedBundleFailsItsRead)
{
    Archive archive ("links");
    TempFolder temp;
    const auto bundle = temp / "bundle";
    EXPECT_EQ (findLinkOnExtractionPaths (*archive.zip, aax, temp.folder, bundle), juce::File());

    // A link where the bundle's "Contents" folder goes: found before anything
    // is written, and the extraction writes nothing through it.
    makeFile (temp / "elsewhere/keep.txt");
    bundle.createDirectory();
    ASSERT_TRUE (platform::createSymbolicLink (bundle / "Contents", (temp / "elsewhere").getFullPathName(), true).wasOk());
    EXPECT_EQ (findLinkOnExtractionPaths (*archive.zip, aax, temp.folder, bundle), bundle / "Contents");
    const auto result = archive.extract (aax, bundle);
    EXPECT_EQ (result.getErrorMessage(), "Refused to write through the symbolic link " + (bundle / "Contents").getFullPathName() + ": AAX/Lumetra.aaxplugin/Contents/");
    EXPECT_EQ (filesBelow (temp / "elsewhere"), lines ({ "keep.txt" }));

    for (auto* name : { "damaged", "nothing-readable" })
    {
        Archive damaged (name);
        EXPECT_TRUE (checkArchiveFolder (*damaged.zip, damaged.crcs, aax).failed()) << name;
    }
}
