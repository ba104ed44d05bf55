/*
 * Extracts archive folders through extractArchiveFolder into temporary folders and compares what
 * lands on disk, the counts and the error texts with fixed expectations. The Archive helper loads
 * a named test archive and extracts from it with a plain listener, while the full-volume test
 * brings a listener of its own to record the questions asked. Two tests go below the extraction:
 * one calls findLinkOnExtractionPaths before extracting, the other drives StagedEntryFile in a
 * child process that ends inside the write. Each test works in a TempFolder of its own.
 */
#include "engine/ArchiveFolderExtraction.h"
#include "engine/StagedEntryFile.h"
#include "platform/Platform.h"
#include "support/ScopedMount.h"
#include "support/TestFiles.h"

#include <cstdlib>

using namespace testing_support;
using namespace engine;

namespace
{
// The trailing slash is part of the prefix: the entry "AAX/Lumetra.aaxplugin/Contents/" lands as
// "Contents" directly below the destination.
const juce::String aax ("AAX/Lumetra.aaxplugin/");

struct Archive
{
    explicit Archive (const juce::String& name)
        : bytes (loadArchive (name)), archive (streamOf (bytes))
    {
    }

    // Hands back just the result. The two counts go out through the pointers where given, and they
    // are filled in on failure as well.
    juce::Result extract (const juce::String& prefix, const juce::File& destination, int* written = nullptr, int* unreadable = nullptr)
    {
        ExtractionListener listener;
        const auto outcome = extractArchiveFolder (archive, prefix, destination, listener);

        if (written != nullptr)
            *written = outcome.filesWritten;

        // An entry can be skipped for more reasons than not being readable: one passed over with
        // Ignore after a failed write counts here too, as the full-volume test below expects.
        if (unreadable != nullptr)
            *unreadable = outcome.entriesSkipped;

        return outcome.result;
    }

    // Must stay declared before archive: members are built in the order of declaration, and
    // archive is opened on a stream made from these bytes.
    juce::MemoryBlock bytes;
    payload::Archive archive;
};

} // namespace

TEST (Extraction, WritesTheBundlesFoldersFilesAndLinksAndSkipsFoldersNamingIt)
{
    struct Case
    {
        const char* archive;
        juce::String prefix;
        juce::StringArray files;
        // Files and links, but no folders. In the first case eleven names land, five of them
        // folders (Contents, Resources, Win32, x64, Shared), which leaves 6 with the link
        // Contents/lib.dll counted as one.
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
        // No expected count is -1, so a count that was not handed back cannot pass by chance.
        int written = -1, unreadable = 0;
        const auto result = archive.extract (c.prefix, temp / "bundle", &written, &unreadable);
        ASSERT_TRUE (result.wasOk()) << c.archive << ": " << result.getErrorMessage();
        EXPECT_EQ (filesBelow (temp / "bundle"), c.files) << c.archive << " " << c.prefix;
        EXPECT_EQ (written, c.written) << c.archive << " " << c.prefix;
        EXPECT_EQ (unreadable, 0);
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
        // Removes what an earlier run may have left, which would otherwise fail the check at the
        // end of this round.
        juce::File ("/tmp/kestrune-escaped.txt").deleteFile();
        // The destination lies three folders below the temporary one, so an entry that climbs up
        // to three levels with ".." still lands inside temp.folder, where the search below finds
        // it.
        const auto result = archive.extract (aax, temp / "Avid/Plug-Ins/bundle");
        EXPECT_TRUE (result.failed()) << name;
        EXPECT_TRUE (result.getErrorMessage().startsWith ("Refused archive entry outside the destination: AAX/Lumetra.aaxplugin/")) << name << ": " << result.getErrorMessage();

        juce::Array<juce::File> escaped;
        // Links are not followed, so the walk stays inside the temporary folder even if an entry
        // had managed to place a link to somewhere else.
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
    // An empty File means that no link was found. The link stored in the archive itself does not
    // count, just those already on disk.
    EXPECT_EQ (findLinkOnExtractionPaths (archive.archive, aax, temp.folder, bundle), juce::File());

    // A link where the bundle's "Contents" folder goes: found before anything
    // is written, and the extraction writes nothing through it.
    makeFile (temp / "elsewhere/keep.txt");
    bundle.createDirectory();
    ASSERT_TRUE (platform::createSymbolicLink (bundle / "Contents", (temp / "elsewhere").getFullPathName(), true).wasOk());
    EXPECT_EQ (findLinkOnExtractionPaths (archive.archive, aax, temp.folder, bundle), bundle / "Contents");
    const auto result = archive.extract (aax, bundle);
    // The message names the link on disk and the entry that met it. That is the folder entry
    // "Contents/" itself, so the refusal comes before a file below it is tried.
    EXPECT_EQ (result.getErrorMessage(), "Refused to write through the symbolic link " + (bundle / "Contents").getFullPathName() + ": AAX/Lumetra.aaxplugin/Contents/");
    EXPECT_EQ (filesBelow (temp / "elsewhere"), lines ({ "keep.txt" }));
}

TEST (Extraction, AVolumeThatFillsInTheMiddleOfAFileIsAskedAboutNotTakenForADamagedEntry)
{
    // With free space that is no multiple of the 64 KB block, the write
    // stored part of a block and the entry was reported as damaged.
    struct Listener : ExtractionListener
    {
        void entryUnreadable() override { ++unreadable; }
        RetryIgnoreCancel fileNotWritten (const juce::File& file) override
        {
            asked.add (file);
            return answer;
        }

        // Set by the test before the extraction starts; fileNotWritten gives this same answer to
        // each question.
        RetryIgnoreCancel answer;
        juce::Array<juce::File> asked;
        int unreadable = 0;
    };

    // With 0 kB free not even the start of the file fits; with 12 kB a part of the first 64 KB
    // block does. Both must lead to the same question.
    for (const auto kilobytesFree : { 0, 12 })
    {
        for (const auto answer : { RetryIgnoreCancel::ignore, RetryIgnoreCancel::cancel })
        {
            // The order matters: volume is destroyed before temp, so the mount is dealt with
            // before the folder that holds its mount point.
            TempFolder temp;
            ScopedMount volume (temp / "small", 64);

            if (! volume.mounted)
                GTEST_SKIP() << "this machine allows no tmpfs mounts";

            volume.fill (kilobytesFree);
            Archive archive ("large-vst3");
            Listener listener;
            listener.answer = answer;
            const auto outcome = extractArchiveFolder (archive.archive, "VST3 64bit/", volume.folder, listener);
            const auto what = juce::String (kilobytesFree) + " kB free, " + (answer == RetryIgnoreCancel::ignore ? "Ignore" : "Cancel");

            EXPECT_EQ (listener.unreadable, 0) << what;
            // Exactly one question, naming the final file and not the temporary one that was being
            // written.
            EXPECT_EQ (listener.asked, juce::Array<juce::File> { volume.folder / "Lumetra.vst3" }) << what;
            EXPECT_EQ (outcome.cancelled, answer == RetryIgnoreCancel::cancel) << what;
            // Ignore passes over the entry and counts it; Cancel ends the run without counting it.
            // Neither makes the outcome whole.
            EXPECT_EQ (outcome.entriesSkipped, answer == RetryIgnoreCancel::ignore ? 1 : 0) << what;
            EXPECT_FALSE (outcome.isWhole()) << what;
            // Just the file that fill made is left: the part already written was removed again.
            EXPECT_EQ (filesBelow (volume.folder), lines ({ "filler" })) << what;
        }
    }
}

TEST (Extraction, AWriteKilledHalfwayLeavesAFileNoHostTakesWhichTheNextRunRemoves)
{
    Archive archive ("complete");
    TempFolder temp;
    const auto target = temp / "Lumetra.vst3";
    makeFile (target, "the earlier version");
    makeFile (temp / "Lumetra.dll", "another plug-in");

    // The process ends in the middle of the write, as a killed run does: a
    // forked child, which writes into this test's folder.
    GTEST_FLAG_SET (death_test_style, "fast");
    // The callback ends the child with 0 from within stage, which proves that the write had begun;
    // getting past stage would end it with 1. _Exit runs no destructors, so staged has no chance
    // to remove its file, just as in a killed process.
    EXPECT_EXIT (
        {
            platform::AnchoredFolder folders (temp.folder);
            StagedEntryFile staged (folders, target);
            staged.stage (archive.archive, "VST3 64bit/Lumetra.vst3", [] (juce::int64)
                          { std::_Exit (0); });
            std::_Exit (1);
        },
        ::testing::ExitedWithCode (0),
        "");

    // Taking out the two files made above leaves the partial file, whose name is not fixed and so
    // has to be read from the folder.
    juce::StringArray leftovers = filesBelow (temp.folder);
    leftovers.removeString ("Lumetra.vst3");
    leftovers.removeString ("Lumetra.dll");
    ASSERT_EQ (leftovers.size(), 1);
    const auto leftover = leftovers[0];

    // Hidden, and taken by no plug-in host's pattern nor the library's.
    EXPECT_TRUE (leftover.startsWith ("."));
    for (auto* pattern : { "*.vst3", "*.dll", "*.aaxplugin", "*.tesk3", "*.tesk3_relocated", "*.txt" })
        EXPECT_FALSE (leftover.matchesWildcard (pattern, true)) << leftover << " " << pattern;

    // Another target's leftover is not removed with this one's.
    makeFile (temp / ".Lumetra.dll.0badc0de.kestrune-partial");
    platform::AnchoredFolder folders (temp.folder);
    StagedEntryFile::removeLeftovers (folders, target);
    EXPECT_EQ (filesBelow (temp.folder), lines ({ ".Lumetra.dll.0badc0de.kestrune-partial", "Lumetra.dll", "Lumetra.vst3" }));
    // The child ended before the new content took the target's place, and removing the leftover
    // did not touch the target either.
    EXPECT_EQ (target.loadFileAsString(), "the earlier version");
}
