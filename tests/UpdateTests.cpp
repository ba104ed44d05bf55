// A library's and a bundle's life across versions: what each installation
// records, updates that rename files, the user's own files, uninstalling
// what was installed, a hostile record and a run killed during a swap.

#include "engine/InstallationRecord.h"
#include "engine/StagedEntryFile.h"
#include "platform/Platform.h"
#include "support/RowTestSupport.h"
#include "support/ScopedMount.h"

using namespace testing_support;
using namespace engine;
namespace layout = payload::layout;
using Ending = TargetFiles::Ending;

namespace
{
/** The user's own files in the library folder: presets of their own, notes,
    and on a file system that tells letter case apart, presets whose names
    differ from the archive's only in case. */
juce::StringArray makeUsersFiles (const juce::File& library)
{
    juce::StringArray made;

    for (int i = 0; i < 40; ++i)
        made.add ("My Presets/Mine " + juce::String (i).paddedLeft ('0', 2) + ".tesk3");

    made.add ("My Presets/notes.txt");

    if (! platform::namesIgnoreCase())
        for (int i = 0; i < 200; ++i)
            made.add ("BANK00/PRESET " + juce::String (i).paddedLeft ('0', 4) + ".TESK3");

    for (const auto& path : made)
        makeFile (library.getChildFile (path), "the user's own");

    return made;
}

/** The record of `library` as text, changed by `edit`, written back. */
void editRecord (const juce::File& library, const std::function<juce::String (const juce::String&)>& edit)
{
    const auto file = InstallationRecord::getFile (library);
    ASSERT_TRUE (file.replaceWithText (edit (file.loadFileAsString()), false, false, "\n"));
}

/** A whole record of `library` that names the file `path` alone, as `written`. */
void recordNaming (const juce::File& library, const juce::String& path, const InstallationRecord::Written& written)
{
    platform::AnchoredFolder folders (library.getParentDirectory());
    ASSERT_TRUE (InstallationRecord::write (folders, library, [&] (const InstallationRecord::AddLine& add)
                                            { add (path, written); })
                     .wasOk());
}

InstallationRecord::Written fileOf (juce::int64 size, juce::int64 time)
{
    return { InstallationRecord::Written::Kind::file, size, time };
}

/** The files alone below `folder`: the user's are files. */
juce::StringArray filesOnlyBelow (const juce::File& folder)
{
    return filesBelow (folder, juce::File::findFiles);
}
} // namespace

TEST (Update, ALibraryRenamedBetweenVersionsIsUpdatedAndUninstalledKeepingTheUsersFiles)
{
    // Version 2 renames every bank and moves the samples, 400 presets more
    // than a removal may delete unasked: the earlier version's files are
    // known from its record, so the update goes through, and the user's
    // files, which no installation wrote, stay throughout.
    TempFolder temp;
    const auto library = temp / "Library.Lumetra";
    RowFiles v1 ("library-v1", layout::contentLibrary);
    v1.choose (temp.folder);
    ASSERT_EQ (v1.install().ending, Ending::finished) << v1.questions.describeSeen();
    auto users = makeUsersFiles (library);

    RowFiles v2 ("library-v2", layout::contentLibrary);
    v2.choose (temp.folder);
    EXPECT_EQ (v2.install().ending, Ending::finished);
    EXPECT_TRUE (v2.questions.seen.empty()) << v2.questions.describeSeen();

    auto expected = users;
    expected.add ("readme.txt");

    for (int i = 0; i < 400; ++i)
        expected.add ("Factory " + juce::String (i % 8).paddedLeft ('0', 2) + "/Preset " + juce::String (i).paddedLeft ('0', 4) + ".tesk3");

    for (int i = 0; i < 5; ++i)
        expected.add ("Drums/kick" + juce::String (i) + ".wav");

    expected.sort (true);
    EXPECT_EQ (filesOnlyBelow (library), expected);
    EXPECT_FALSE ((library / "Bank01").exists()); // emptied folders of version 1 go
    EXPECT_FALSE ((library / "Samples").exists());
    EXPECT_EQ ((library / "Factory 03/Preset 0003.tesk3").loadFileAsString(), "v2 preset 3v2 preset 3");

    // The same version again: nothing of the user's is touched.
    EXPECT_EQ (v2.install().ending, Ending::finished);
    EXPECT_EQ (filesOnlyBelow (library), expected);

    // Uninstalled: every file it installed goes, samples too; the user's
    // stay, and a later start finds nothing installed to offer.
    EXPECT_EQ (v2.uninstall(), Ending::finished);
    users.sort (true);
    EXPECT_EQ (filesOnlyBelow (library), users);
    EXPECT_FALSE (v2.files->getPlanShare (v2.plan, TargetFiles::Purpose::survey).replaces);
    EXPECT_TRUE (v2.questions.seen.empty()) << v2.questions.describeSeen();

    // Without the user's files, nothing is left at all.
    for (const auto& path : users)
        library.getChildFile (path).deleteFile();

    EXPECT_EQ (v2.install().ending, Ending::finished);
    EXPECT_EQ (v2.uninstall(), Ending::finished);
    EXPECT_EQ (filesBelow (temp.folder), juce::StringArray());
}

TEST (Update, ALibraryUpdateKilledHalfwayLeavesNothingUnnamed)
{
    // The process ends in the middle of the update, as a killed run does (a
    // forked child, writing into this test's folder): the record names both
    // versions meanwhile, so that an uninstallation then removes what either
    // left, and nothing of the user's, and an update finishes the job.
    TempFolder temp;
    const auto library = temp / "Library.Lumetra";
    RowFiles v1 ("library-v1", layout::contentLibrary);
    v1.choose (temp.folder);
    RowFiles v2 ("library-v2", layout::contentLibrary);
    v2.choose (temp.folder);

    struct KilledAfter200Files : ScriptedQuestions
    {
        void onBytesWritten (juce::int64) override
        {
            if (++files == 200)
                std::_Exit (0);
        }

        int files = 0;
    };

    const auto updateKilledHalfway = [&]
    {
        GTEST_FLAG_SET (death_test_style, "fast");
        EXPECT_EXIT (
            {
                KilledAfter200Files questions;
                const auto& row = layout::contentLibrary;
                TargetFiles::create (v2.archive, questions, { row.getArchivePath ("Lumetra"), row.getFileName ("Lumetra"), row.isBundle, row.ownFilesPattern, {} })->install (v2.plan);
                std::_Exit (1);
            },
            ::testing::ExitedWithCode (0),
            "");

        // Both versions partly there.
        EXPECT_TRUE ((library / "Bank07/Preset 0399.tesk3").existsAsFile());
        EXPECT_TRUE ((library / "Factory 00/Preset 0000.tesk3").existsAsFile());
    };

    ASSERT_EQ (v1.install().ending, Ending::finished);
    auto users = makeUsersFiles (library);
    users.sort (true);
    updateKilledHalfway();
    EXPECT_EQ (v2.uninstall(), Ending::finished);
    EXPECT_EQ (filesOnlyBelow (library), users);

    ASSERT_EQ (v1.install().ending, Ending::finished);
    updateKilledHalfway();
    EXPECT_EQ (v2.install().ending, Ending::finished);
    EXPECT_TRUE (v2.questions.seen.empty()) << v2.questions.describeSeen();
    EXPECT_FALSE ((library / "Bank07").exists());
    EXPECT_TRUE ((library / "Factory 07/Preset 0399.tesk3").existsAsFile());
}

TEST (Update, ABundleUpdateSwapsTheWholeBundleAndLeavesNoPartOfOneAfterAKill)
{
    TempFolder temp;
    const auto bundle = temp / "Lumetra.aaxplugin";
    RowFiles v1 ("library-v1", layout::aax64);
    v1.choose (temp.folder);
    ASSERT_EQ (v1.install().ending, Ending::finished);
    const auto v1Files = filesBelow (bundle);

    RowFiles v2 ("library-v2", layout::aax64);
    v2.choose (temp.folder);
    ASSERT_EQ (v2.install().ending, Ending::finished);
    EXPECT_TRUE ((bundle / "Contents/Resources/v2-39.bin").existsAsFile());
    EXPECT_FALSE ((bundle / "Contents/Resources/v1-0.bin").exists());
    const auto v2Files = filesBelow (bundle);

    // What a run killed at each moment of the swap leaves, and what the
    // next run makes of it: the real name always ends up holding one
    // version whole, and nothing is left beside it.
    struct Case
    {
        const char* moment;
        bool bundleInPlace; // else moved aside, and the new one not yet in
        bool stagedLeft;
    };
    const Case cases[] = {
        { "while the new bundle was written beside", true, true },
        { "between moving the earlier one aside and the new one in", false, true },
        { "after the new one went in, before the earlier was deleted", true, false },
    };

    for (const auto& c : cases)
    {
        if (c.stagedLeft)
        {
            const auto staged = StagedEntryFile::getUnusedSibling (bundle);
            makeFile (staged / "Contents/Resources/half.bin");
        }

        if (! c.bundleInPlace)
            ASSERT_TRUE (bundle.moveFileTo (StagedEntryFile::getUnusedSibling (bundle, StagedEntryFile::asideSuffix))) << c.moment;
        else
            makeFile (StagedEntryFile::getUnusedSibling (bundle, StagedEntryFile::asideSuffix) / "Contents/old.bin");

        platform::AnchoredFolder folders (bundle.getParentDirectory());
        StagedEntryFile::removeLeftovers (folders, bundle);
        EXPECT_EQ (filesBelow (bundle), v2Files) << c.moment;
        EXPECT_EQ (filesBelow (temp.folder).size(), v2Files.size() + 2) << c.moment << ": " << filesBelow (temp.folder).joinIntoString (" "); // the bundle and its record
    }

    juce::ignoreUnused (v1Files);
    EXPECT_EQ (v2.uninstall(), Ending::finished);
    EXPECT_EQ (filesBelow (temp.folder), juce::StringArray());
}

TEST (Update, ARecordThatLeadsOutOfTheFolderOrIsNotWholeIsRefusedAndNothingIsDeleted)
{
    // The library's record lies where other users may write: a path that
    // leaves the folder, or reaches a file through a link, refuses the
    // removal with its "Error" box, as a link on the way does. So does
    // anything at the record's name that is not a whole, readable record:
    // only a folder without one is taken for an installation made before
    // records were kept, whose removal goes by the library's pattern.
    TempFolder outside;
    const auto victim = outside / "victim.txt";
    const auto header = juce::String ("Kestrune installation record 2\n");

    struct Case
    {
        const char* what;
        std::function<void (const juce::File& library)> plant;
        const char* refusal; // the box's last line starts so, {record} the record's path
    };
    const Case cases[] = {
        { "a path with ..", [&] (const juce::File& library)
          { InstallationRecord::getFile (library).replaceWithText ("Kestrune installation record 1\n../../outside/victim.txt\n"); },
          "Refused the installation record's path outside the folder: " },
        { "an absolute path", [&] (const juce::File& library)
          { InstallationRecord::getFile (library).replaceWithText ("Kestrune installation record 1\n" + victim.getFullPathName() + "\n"); },
          "Refused the installation record's path outside the folder: " },
        { "a path through a link", [&] (const juce::File& library)
          {
        ASSERT_TRUE (platform::createSymbolicLink (library / "Linked", outside.folder.getFullPathName(), true).wasOk());
        InstallationRecord::getFile (library).replaceWithText ("Kestrune installation record 1\nLinked/victim.txt\n");
         },
          "Refused to remove anything through the symbolic link " },
        { "a record that is a link", [&] (const juce::File& library)
          {
        (outside / "record").replaceWithText ("Kestrune installation record 1\nreadme.txt\n");
        InstallationRecord::getFile (library).deleteFile();
        ASSERT_TRUE (platform::createSymbolicLink (InstallationRecord::getFile (library), (outside / "record").getFullPathName(), false).wasOk());
         },
          "Refused to read the installation record through the symbolic link " },
               { "a path with .. in a whole record", [&] (const juce::File& library)
                 { recordNaming (library, "../../outside/victim.txt", fileOf (13, 1)); },
                 "Refused the installation record's path outside the folder: ../../outside/victim.txt" },
               { "a drive letter", [&] (const juce::File& library)
                 { recordNaming (library, "C:/victim.txt", fileOf (13, 1)); },
                 "Refused the installation record's path outside the folder: C:/victim.txt" },
               { "a device name", [&] (const juce::File& library)
                 { recordNaming (library, "Presets/CON.txt", fileOf (13, 1)); },
                 "Refused the installation record's path Presets/CON.txt: it has a part that Windows takes for a device" },
               { "a folder at the record's name", [&] (const juce::File& library)
                 {
        InstallationRecord::getFile (library).deleteFile();
        makeFile (InstallationRecord::getFile (library) / "planted.txt");
                },
                 "Refused the installation record {record}: it is a folder" },
        { "an empty record", [&] (const juce::File& library)
          { editRecord (library, [] (const juce::String&)
                        { return juce::String(); }); },
          "Refused the installation record {record}: it is empty" },
        { "another first line", [&] (const juce::File& library)
          { editRecord (library, [] (const juce::String&)
                        { return "Kestrune installation record 3\nreadme.txt\n"; }); },
          "Refused the installation record {record}: its first line is not that of an installation record" },
        { "cut short in a line", [&] (const juce::File& library)
          { editRecord (library, [] (const juce::String& text)
                        { return text.substring (0, text.length() / 2); }); },
          "Refused the installation record {record}: it ends before its last line: it was cut short" },
        { "only its first line", [&] (const juce::File& library)
          { editRecord (library, [&] (const juce::String&)
                        { return header; }); },
          "Refused the installation record {record}: it ends before its last line: it was cut short" },
        { "a byte changed", [&] (const juce::File& library)
          { editRecord (library, [] (const juce::String& text)
                        { return text.replace ("Preset 0001", "Preset 0009"); }); },
          "Refused the installation record {record}: its checksum does not match what it holds: it was damaged or changed" },
        { "a line taken out", [&] (const juce::File& library)
          { editRecord (library, [] (const juce::String& text)
                        { return text.replace ("folder Bank01/\n", ""); }); },
          "Refused the installation record {record}: its last line counts 415 paths, but it names 414" },
        { "a line after its last", [&] (const juce::File& library)
          { editRecord (library, [] (const juce::String& text)
                        { return text + "file 1 - extra.txt\n"; }); },
          "Refused the installation record {record}: it goes on after its last line" },
        { "a line of no kind", [&] (const juce::File& library)
          { editRecord (library, [&] (const juce::String& text)
                        { return text.replace (header, header + "remove everything\n"); }); },
          "Refused the installation record {record}: line 2 is not a line of an installation record: remove everything" },
        { "binary", [&] (const juce::File& library)
          {
        juce::MemoryOutputStream bytes;
        bytes << header << "file 1 - a";
        bytes.writeByte (0);
        bytes << "b\n";
        ASSERT_TRUE (InstallationRecord::getFile (library).replaceWithData (bytes.getData(), bytes.getDataSize()));
         },
          "Refused the installation record {record}: line 2 is not text" },
        { "a line longer than any path", [&] (const juce::File& library)
          { editRecord (library, [&] (const juce::String&)
                        { return header + "file 1 - " + juce::String::repeatedString ("a", 200000); }); },
          "Refused the installation record {record}: line 2 is longer than 131072 bytes" },
        { "more lines than any library has", [&] (const juce::File& library)
          { editRecord (library, [&] (const juce::String&)
                        { return "Kestrune installation record 1\n" + juce::String::repeatedString ("\n", InstallationRecord::mostLines); }); },
          "Refused the installation record {record}: it has more than 2000000 lines" },
        };

    for (const auto& c : cases)
    {
        TempFolder temp;
        const auto library = temp / "Library.Lumetra";
        RowFiles row ("library-v1", layout::contentLibrary);
        row.choose (temp.folder);
        ASSERT_EQ (row.install().ending, Ending::finished) << c.what;
        makeFile (victim, "someone's own");
        c.plant (library);
        const auto before = filesBelow (library);

        for (auto install : { false, true })
        {
            row.questions.seen.clear();
            EXPECT_EQ (install ? row.install().ending : row.uninstall(), Ending::notDone) << c.what;
            ASSERT_EQ (row.questions.seen.size(), 1u) << c.what;
            EXPECT_EQ (row.questions.seen[0].title, "Error");
            const auto refusal = juce::String (c.refusal).replace ("{record}", InstallationRecord::getFile (library).getFullPathName());
            EXPECT_TRUE (row.questions.seen[0].message.startsWith ("Could not remove:\n" + library.getFullPathName() + "\n" + refusal)) << row.questions.seen[0].message;
            EXPECT_EQ (victim.loadFileAsString(), "someone's own") << c.what;
            EXPECT_EQ (filesBelow (library), before) << c.what;
        }
    }
}

TEST (Update, AFullVolumeIsAskedOnceNotOncePerFile)
{
    TempFolder temp;
    ScopedMount volume (temp / "small", 64);

    if (! volume.mounted)
        GTEST_SKIP() << "this machine allows no tmpfs mounts";

    RowFiles row ("library-v2", layout::contentLibrary);
    row.choose (volume.folder);
    // Room for the record that names the files before any is written, not
    // for the files.
    volume.fill (24);
    row.questions.answer (RetryIgnoreCancel::ignore);
    row.questions.answer (RetryIgnoreCancel::ignore);

    // Once for the files, and once for the record, which the full volume
    // does not take either.
    EXPECT_EQ (row.install().ending, Ending::notDone);
    ASSERT_EQ (row.questions.seen.size(), 2u) << row.questions.describeSeen();
    EXPECT_TRUE (row.questions.seen[1].message.startsWith (TargetFiles::couldNotCreateFile (InstallationRecord::getFile (row.target())))) << row.questions.describeSeen();
}

TEST (Update, ARecordThatCannotBeWrittenIsAskedAboutAndTheRowEndsAsAnswered)
{
    // The volume fills as the last file goes in, or is full from the start:
    // the record that follows, or the one the library's files are named in
    // before any is written, cannot be written. The row says so and ends as
    // the answer says; what lies there is still named, so that the
    // uninstall takes all of it.
    struct Case
    {
        const layout::Row& row;
        bool fullFromTheStart;
        RetryIgnoreCancel answer; // Retry after the volume has room again
        Ending ending;
    };
    const Case cases[] = {
        { layout::contentLibrary, false, RetryIgnoreCancel::ignore, Ending::notDone },
        { layout::contentLibrary, false, RetryIgnoreCancel::cancel, Ending::cancelled },
        { layout::contentLibrary, false, RetryIgnoreCancel::retry, Ending::finished },
        { layout::contentLibrary, true, RetryIgnoreCancel::ignore, Ending::notDone },
        { layout::contentLibrary, true, RetryIgnoreCancel::retry, Ending::finished },
        { layout::aax64, false, RetryIgnoreCancel::ignore, Ending::notDone },
        { layout::aax64, false, RetryIgnoreCancel::retry, Ending::finished },
    };

    struct FullAtTheLastBlock : ScriptedQuestions
    {
        void onBytesWritten (juce::int64 bytes) override
        {
            if (bytes == total && ! filled)
            {
                filled = true;
                volume->fill();
            }
        }

        ScopedMount* volume = nullptr;
        juce::int64 total = 0;
        bool filled = false;
    };

    for (const auto& c : cases)
    {
        const auto what = juce::String (c.row.getFileName ("Lumetra")) + (c.fullFromTheStart ? ", full from the start" : "") + ", answered " + juce::String ((int) c.answer);
        TempFolder temp;
        ScopedMount volume (temp / "small", 4096);

        if (! volume.mounted)
            GTEST_SKIP() << "this machine allows no tmpfs mounts";

        const auto filler = volume.folder / "filler";
        RowFiles row ("library-v1", c.row);
        row.choose (volume.folder);
        FullAtTheLastBlock questions;
        questions.volume = &volume;
        questions.total = row.files->getInstallSize();

        if (c.fullFromTheStart)
        {
            volume.fill();
            questions.filled = true;
        }
        questions.answer (c.answer, [&]
                          { filler.deleteFile(); });
        auto files = TargetFiles::create (row.archive, questions, { c.row.getArchivePath ("Lumetra"), c.row.getFileName ("Lumetra"), c.row.isBundle, c.row.ownFilesPattern, {} });

        EXPECT_EQ (files->install (row.plan).ending, c.ending) << what;
        ASSERT_EQ (questions.seen.size(), 1u) << what << ": " << questions.describeSeen();
        EXPECT_EQ (questions.seen[0].message, TargetFiles::couldNotCreateFile (InstallationRecord::getFile (row.target())) + "\nNo space left on device") << what;

        filler.deleteFile();
        EXPECT_EQ (row.uninstall(), Ending::finished) << what << ": " << row.questions.describeSeen();
        EXPECT_EQ (filesBelow (volume.folder), juce::StringArray()) << what;
    }
}

TEST (Update, ARemovalDeletesARecordedFileOnlyWhileItIsAsWritten)
{
    // What the record says was written is compared with what lies there: a
    // file changed since is the user's, kept and said so in the log, and the
    // uninstall still finishes, naming nothing afterwards. A record of the
    // first form names paths alone, and is taken at its word.
    const juce::String preset ("Bank00/Preset 0000.tesk3"), notes ("My Presets/notes.txt");

    struct Case
    {
        const char* what;
        juce::String path;
        std::function<void (const juce::File& library, const juce::File& file)> change;
        bool kept;
    };
    const Case cases[] = {
        { "a preset as installed", preset, [] (const juce::File&, const juce::File&) {}, false },
        { "a preset the user wrote over", preset, [] (const juce::File&, const juce::File& file)
          { makeFile (file, "the user's own version of it"); },
          true },
        { "a preset of the same size touched later", preset, [] (const juce::File&, const juce::File& file)
          { file.setLastModificationTime (file.getLastModificationTime() + juce::RelativeTime::seconds (10)); },
          true },
        { "a preset replaced by a link", preset, [] (const juce::File&, const juce::File& file)
          {
        file.deleteFile();
        ASSERT_TRUE (platform::createSymbolicLink (file, "../readme.txt", false).wasOk());
         },
          true },
        { "the user's file in a line of its size, another time", notes, [&] (const juce::File& library, const juce::File& file)
          { recordNaming (library, notes, fileOf (file.getSize(), file.getLastModificationTime().toMilliseconds() - 5000)); },
          true },
        { "a file not yet written, of the archive's size", preset, [&] (const juce::File& library, const juce::File& file)
          { recordNaming (library, preset, fileOf (file.getSize(), InstallationRecord::Written::timeNotKnown)); },
          false },
        { "a file not yet written, of another size", preset, [&] (const juce::File& library, const juce::File& file)
          { recordNaming (library, preset, fileOf (file.getSize() + 1, InstallationRecord::Written::timeNotKnown)); },
          true },
        { "a path named twice, by a run killed during an update", preset, [&] (const juce::File& library, const juce::File& file)
          {
              platform::AnchoredFolder folders (library.getParentDirectory());
              ASSERT_TRUE (InstallationRecord::write (folders, library, [&] (const InstallationRecord::AddLine& add)
                                                    {
                                                        add (preset, fileOf (file.getSize() + 1, InstallationRecord::Written::timeNotKnown));
                                                        add (preset, InstallationRecord::Written::of (file)); })
                             .wasOk()); },
          false },
        { "the user's file in a record of the first form", notes, [] (const juce::File& library, const juce::File&)
          { ASSERT_TRUE (InstallationRecord::getFile (library).replaceWithText ("Kestrune installation record 1\nMy Presets/notes.txt\n")); },
          false },
    };

    for (const auto& c : cases)
    {
        TempFolder temp;
        const auto library = temp / "Library.Lumetra";
        RowFiles row ("library-v1", layout::contentLibrary);
        row.choose (temp.folder);
        ASSERT_EQ (row.install().ending, Ending::finished) << c.what;
        makeFile (library / notes, "the user's own");
        const auto file = library.getChildFile (c.path);
        c.change (library, file);

        EXPECT_EQ (row.uninstall(), Ending::finished) << c.what << ": " << row.questions.describeSeen();
        EXPECT_EQ (file.existsAsFile() || platform::isLink (file), c.kept) << c.what;
        EXPECT_EQ (row.questions.status.contains ("Keep File (changed since it was installed): " + file.getFullPathName()), c.kept) << c.what;
        EXPECT_FALSE (row.files->getPlanShare (row.plan, TargetFiles::Purpose::survey).replaces) << c.what;
        EXPECT_TRUE ((library / notes).existsAsFile() || c.path == notes) << c.what;
    }
}

TEST (Update, AFolderSwappedForALinkDuringTheRunIsRefusedAndNothingOutsideIsTouched)
{
    // A user who may write the library's tree replaces a folder of it with a
    // link to someone else's read-only files after the plan was checked:
    // while the stale files are deleted, the library uninstalled, or the
    // files written. A hard link to such a file, named in the record, loses
    // its name but leaves the other file's permissions as they were.
    struct Case
    {
        const char* what;
        const char* installedFirst; // nullptr: nothing
        const char* run; // the archive installed, or uninstalled
        bool uninstall;
        const char* swappedAt; // the status line at which Bank00 becomes the link; nullptr: the first bytes written
        Ending ending;
        const char* refusal; // the "Error" box's text after the library's path; nullptr: no box
    };
    const Case cases[] = {
        { "the update's stale files", "library-v1", "library-v2", false, "Delete/Replace Files", Ending::notDone, "Could not remove:" },
        { "the uninstallation", "library-v1", "library-v1", true, "Delete/Replace Files", Ending::notDone, "Could not remove:" },
        { "a staged write", nullptr, "library-v1", false, nullptr, Ending::notDone, "Could not create:" },
        { "a hard link in the record", "library-v1", "library-v1", true, "", Ending::finished, nullptr },
    };

    for (const auto& c : cases)
    {
        TempFolder temp, outside;
        const auto library = temp / "Library.Lumetra";
        const auto bank = library / "Bank00";
        juce::StringArray victims;

        for (int i = 0; i < 400; i += 8)
            victims.add ("Preset " + juce::String (i).paddedLeft ('0', 4) + ".tesk3");

        for (const auto& name : victims)
        {
            makeFile (outside / name, "someone's own");
            ASSERT_EQ (::chmod ((outside / name).getFullPathName().toRawUTF8(), 0444), 0);
        }

        if (c.installedFirst != nullptr)
        {
            RowFiles first (c.installedFirst, layout::contentLibrary);
            first.choose (temp.folder);
            ASSERT_EQ (first.install().ending, Ending::finished) << c.what;
        }

        const auto swap = [&]
        {
            if (platform::isLink (bank) || ! bank.isDirectory())
                return;

            ASSERT_TRUE (bank.moveFileTo (library / "Moved Bank00")) << c.what;
            ASSERT_TRUE (platform::createSymbolicLink (bank, outside.folder.getFullPathName(), true).wasOk()) << c.what;
        };

        if (c.refusal == nullptr)
        {
            (bank / victims[0]).deleteFile();
            ASSERT_EQ (::link ((outside / victims[0]).getFullPathName().toRawUTF8(), (bank / victims[0]).getFullPathName().toRawUTF8()), 0);
        }

        const auto outsideMode = modeOf (outside.folder);
        RowFiles row (c.run, layout::contentLibrary);
        row.choose (temp.folder);

        if (c.swappedAt == nullptr)
            row.questions.onBytes = swap;
        else if (juce::String (c.swappedAt).isNotEmpty())
            row.questions.onStatus = [&] (const juce::String& status)
            { if (status == c.swappedAt) swap(); };

        EXPECT_EQ (c.uninstall ? row.uninstall() : row.install().ending, c.ending) << c.what << "\n"
                                                                                   << row.questions.describeSeen();

        if (c.refusal != nullptr)
        {
            EXPECT_EQ (row.questions.seen.size(), 1u) << c.what << "\n"
                                                      << row.questions.describeSeen();
            row.questions.seen.resize (1);
            EXPECT_EQ (row.questions.seen[0].title, "Error") << c.what;
            EXPECT_TRUE (row.questions.seen[0].message.startsWith (juce::String (c.refusal) + "\n" + library.getFullPathName() + "\n"))
                << c.what << ": " << row.questions.seen[0].message;
            EXPECT_TRUE (row.questions.seen[0].message.contains ("through the symbolic link " + bank.getFullPathName())) << c.what << ": " << row.questions.seen[0].message;
        }
        else
        {
            EXPECT_TRUE (row.questions.seen.empty()) << c.what << "\n"
                                                     << row.questions.describeSeen();
        }

        EXPECT_EQ (filesBelow (outside.folder), victims) << c.what;

        for (const auto& name : victims)
        {
            EXPECT_EQ ((outside / name).loadFileAsString(), "someone's own") << c.what << " " << name;
            EXPECT_EQ (modeOf (outside / name), 0444) << c.what << " " << name;
        }

        EXPECT_EQ (modeOf (outside.folder), outsideMode) << c.what;
    }
}
