// Writing rows against real folders, real file system faults (full and
// read-only volumes, files held open, a killed write) and hostile archives.

#include "engine/StagedEntryFile.h"
#include "payload/ProductArchiveCheck.h"
#include "support/RowTestSupport.h"
#include "support/ScopedMount.h"

using namespace testing_support;
using namespace engine;
namespace layout = payload::layout;
using Ending = TargetFiles::Ending;

TEST (Install, WritesTheFileAndReportsItsSteps)
{
    RowFiles row ("complete", layout::vst3_64);
    TempFolder temp;
    row.choose (temp / "VST3" / "Orvane");

    const auto outcome = row.install();
    EXPECT_EQ (outcome.ending, Ending::finished);
    EXPECT_TRUE (outcome.anyFileWritten); // the row then stores the folder
    const auto target = temp / "VST3" / "Orvane" / "Lumetra.vst3";
    EXPECT_EQ (target.loadFileAsString(), juce::String::repeatedString ("vst3-64", 200));
    EXPECT_EQ (row.questions.bytesWritten, 1400);

    const auto folder = (temp / "VST3" / "Orvane").getFullPathName();
    EXPECT_EQ (row.questions.status, lines ({ "Create Path: " + folder, "Remove File: " + target.getFullPathName(), "Create File: " + target.getFullPathName() }));

    // Again: the folder exists, the earlier file is removed first.
    row.questions.status.clear();
    EXPECT_EQ (row.install().ending, Ending::finished);
    EXPECT_EQ (row.questions.status, lines ({ "Remove File: " + target.getFullPathName(), "Remove Single File: " + target.getFullPathName(), "Create File: " + target.getFullPathName() }));
    EXPECT_TRUE (row.questions.seen.empty());
}

TEST (Install, AnEntryWithoutBytesIsWrittenAsAnEmptyFileAndRemovedAgain)
{
    // Presets and markers are often empty: such an entry is a file like any
    // other, also where an earlier file of its name lies.
    struct Case
    {
        const layout::Row& row;
        const char* file;
        const char* earlier; // the bytes of a file there before, or none
    };
    const Case cases[] = {
        { layout::vst64, "Lumetra.dll", nullptr },
        { layout::vst3_64, "Lumetra.vst3", "the earlier version" },
        { layout::aax64, "Lumetra.aaxplugin/Contents/Resources/empty.marker", nullptr },
        { layout::contentLibrary, "Library.Lumetra/Presets/empty.tesk3", nullptr },
        { layout::contentLibrary, "Library.Lumetra/Presets/cleared.tesk3", "a preset of the earlier version" },
    };

    for (const auto& c : cases)
    {
        RowFiles row ("empty-files", c.row);
        TempFolder temp;
        row.choose (temp.folder);
        const auto file = temp / c.file;

        if (c.earlier != nullptr)
            makeFile (file, c.earlier);

        EXPECT_EQ (row.install().ending, Ending::finished) << c.file;
        EXPECT_TRUE (file.existsAsFile()) << c.file;
        EXPECT_EQ (file.getSize(), 0) << c.file;
        EXPECT_TRUE (row.questions.seen.empty()) << c.file << ": " << row.questions.describeSeen();
        EXPECT_FALSE (filesBelow (temp.folder).joinIntoString (" ").contains (StagedEntryFile::temporarySuffix)) << c.file;

        // The installation's record names it: the uninstallation takes it.
        if (c.row.isBundle)
        {
            EXPECT_TRUE (InstallationRecord::read (row.target()).paths.contains (RelativePaths::of (file, row.target()))) << c.file;
        }

        EXPECT_EQ (row.uninstall(), Ending::finished) << c.file;
        EXPECT_FALSE (file.exists()) << c.file;
    }
}

TEST (Install, AFileWhereTheFolderMustGoIsAskedAboutAndRetryRetries)
{
    RowFiles row ("complete", layout::vst64);
    TempFolder temp;
    const auto blocked = temp / "blocked";
    row.choose (blocked);
    makeFile (blocked, "I am a file");

    EXPECT_EQ (row.install().ending, Ending::cancelled); // unscripted: "Cancel Installation"
    ASSERT_EQ (row.questions.seen.size(), 1u);
    EXPECT_TRUE (row.questions.seen[0].message.startsWith ("Please close all running applications. Could not create the directory:\n"
                                                           + blocked.getFullPathName() + "\n"));
    EXPECT_TRUE (blocked.existsAsFile());

    row.questions.seen.clear();
    row.questions.answer (RetryIgnoreCancel::retry, [&]
                          { blocked.deleteFile(); });
    EXPECT_EQ (row.install().ending, Ending::finished);
    EXPECT_EQ (row.questions.seen.size(), 1u);
    EXPECT_TRUE ((blocked / "Lumetra.dll").existsAsFile());
}

TEST (Install, AFullVolumeAsksAndCancelLeavesNoHalfWrittenFile)
{
    TempFolder temp;
    ScopedMount volume (temp / "small", 64);

    if (! volume.mounted)
        GTEST_SKIP() << "this machine allows no tmpfs mounts";

    RowFiles row ("complete", layout::vst3_64);
    row.choose (volume.folder);
    volume.fill();

    EXPECT_EQ (row.install().ending, Ending::cancelled);
    ASSERT_EQ (row.questions.seen.size(), 1u);
    EXPECT_EQ (row.questions.seen[0].message, "Please close all running applications. Could not create the file:\n" + (volume.folder / "Lumetra.vst3").getFullPathName());
    EXPECT_EQ (filesBelow (volume.folder), lines ({ "filler" }));
}

TEST (Install, WhatAKilledWriteLeftIsRemovedByTheRowsNextRun)
{
    // Named as a staged file is named, as a run killed in the middle of a
    // write leaves it; another target's leftover beside it is not this
    // row's to remove.
    struct Case
    {
        const char* archive;
        const layout::Row& row;
        const char* leftover;
        bool install;
    };
    const Case cases[] = {
        { "complete", layout::vst64, ".Lumetra.dll.0badc0de.kestrune-partial", true },
        { "complete", layout::vst64, ".Lumetra.dll.0badc0de.kestrune-partial", false },
        { "many-files", layout::contentLibrary, "Library.Lumetra/Bank0/.p000.tesk3.0badc0de.kestrune-partial", false },
        { "many-files", layout::contentLibrary, "Library.Lumetra/Bank0/.p000.tesk3.0badc0de.kestrune-partial", true },
    };

    for (const auto& c : cases)
    {
        RowFiles row (c.archive, c.row);
        TempFolder temp;
        row.choose (temp.folder);
        ASSERT_EQ (row.install().ending, Ending::finished) << c.leftover;
        makeFile (temp / c.leftover, "half a plug-in");
        makeFile (temp / ".Other.dll.0badc0de.kestrune-partial", "another's");

        EXPECT_EQ (c.install ? row.install().ending : row.uninstall(), Ending::finished) << c.leftover;
        EXPECT_FALSE ((temp / c.leftover).exists()) << c.leftover;
        EXPECT_TRUE ((temp / ".Other.dll.0badc0de.kestrune-partial").existsAsFile()) << c.leftover;
        EXPECT_EQ (row.target().exists(), c.install) << c.leftover;
        EXPECT_TRUE (row.questions.seen.empty()) << c.leftover << ": " << row.questions.describeSeen();
    }
}

TEST (Install, ABundleIsExtractedWholeMarkedReadOnlyAndRemovedAgain)
{
    RowFiles row ("links", layout::aax64);
    TempFolder temp;
    row.choose (temp.folder);
    const auto bundle = temp / "Lumetra.aaxplugin";

    EXPECT_EQ (row.install().ending, Ending::finished);
    EXPECT_TRUE (row.questions.seen.empty());
    EXPECT_EQ (filesBelow (bundle), lines ({ "Contents", "Contents/lib.dll", "Contents/Resources", "Contents/Win32", "Contents/Win32/Lumetra.aaxplugin", "Contents/x64", "Contents/x64/Lumetra.aaxplugin", "desktop.ini", "PlugIn.ico", "Shared", "Shared/lib.dll" }));
    EXPECT_TRUE (isReadOnlyFolder (bundle));
    EXPECT_FALSE (isReadOnlyFolder (bundle / "Contents"));

    // The link's target is the full path of Shared/lib.dll one folder up.
    const auto link = bundle / "Contents" / "lib.dll";
    EXPECT_TRUE (link.isSymbolicLink());
    EXPECT_EQ (link.getLinkedTarget(), bundle / "Shared" / "lib.dll");
    EXPECT_EQ (link.loadFileAsString(), "library");

    // Reinstalling removes the read-only bundle first; uninstalling removes it
    // and deletes links without following them.
    EXPECT_EQ (row.install().ending, Ending::finished);
    EXPECT_EQ (row.uninstall(), Ending::finished);
    EXPECT_FALSE (bundle.exists());
    EXPECT_TRUE (temp.folder.isDirectory());
}

TEST (Install, HostileEntriesWriteNothingOutsideTheBundle)
{
    for (auto* archive : { "hostile-dotdot", "hostile-dotdot-backslash", "hostile-absolute", "hostile-drive", "hostile-nested-dotdot", "hostile-link" })
    {
        RowFiles row (archive, layout::aax64);
        TempFolder temp;
        row.choose (temp / "Avid" / "Plug-Ins");
        juce::File ("/tmp/kestrune-escaped.txt").deleteFile();

        EXPECT_EQ (row.install().ending, Ending::notDone) << archive; // the row ends, after the "Error" box
        ASSERT_EQ (row.questions.seen.size(), 1u) << archive;
        EXPECT_EQ (row.questions.seen[0].title, "Error");
        EXPECT_TRUE (row.questions.seen[0].message.contains ("Refused")) << archive;

        juce::Array<juce::File> escaped;
        for (const auto& entry : juce::RangedDirectoryIterator (temp.folder, true, "escaped*", juce::File::findFiles, juce::File::FollowSymlinks::no))
            escaped.add (entry.getFile());

        EXPECT_TRUE (escaped.isEmpty()) << archive << ": " << escaped.getFirst().getFullPathName();
        EXPECT_FALSE (juce::File ("/tmp/kestrune-escaped.txt").exists()) << archive;
        EXPECT_FALSE (juce::File::getCurrentWorkingDirectory().getChildFile ("escaped.txt").exists()) << archive;
    }
}

TEST (Install, DamagedEntriesAreNotWrittenAndKeepTheEarlierFile)
{
    {
        RowFiles row ("damaged-vst3", layout::vst3_64);
        TempFolder temp;
        row.choose (temp.folder);
        makeFile (temp / "Lumetra.vst3", "the earlier version");

        EXPECT_EQ (row.install().ending, Ending::notDone);
        ASSERT_EQ (row.questions.seen.size(), 1u);
        EXPECT_EQ (row.questions.seen[0].message, "Please contact support: Error Number: 42568\n" + (temp / "Lumetra.vst3").getFullPathName());
        EXPECT_EQ ((temp / "Lumetra.vst3").loadFileAsString(), "the earlier version");
    }
    // A file whose bytes do not match their CRC-32, and a link text longer
    // than any path, which is not read on: each skipped with its box, and
    // the bundle, written beside its place, never put there: a host would
    // take part of one for the plug-in.
    for (auto [archive, skipped] : { std::pair { "damaged", "Contents/bad-crc.bin" }, std::pair { "long-link", "Contents/long.dll" } })
    {
        RowFiles row (archive, layout::aax64);
        TempFolder temp;
        row.choose (temp.folder);

        EXPECT_EQ (row.install().ending, Ending::notDone) << archive;
        ASSERT_EQ (row.questions.seen.size(), 1u) << archive;
        EXPECT_EQ (row.questions.seen[0].message, "Please contact support: Error Number: 553565732");
        juce::ignoreUnused (skipped);
        EXPECT_EQ (filesBelow (temp.folder), juce::StringArray()) << archive;
    }
}

TEST (Install, NamesAndLinkTargetsThatAreNotUtf8AreReadAsWindows1252)
{
    // Taken as UTF-8, the byte 0xe8 swallowed the "/" after it: File::isAChildOf
    // recursed until the stack overflowed. The link's target is decoded the
    // same way, so that it names the folder extracted beside it.
    RowFiles row ("names-not-utf8", layout::aax64);
    TempFolder temp;
    row.choose (temp.folder);
    const auto bundle = temp / "Lumetra.aaxplugin";
    const auto folder = bundle.getChildFile (juce::CharPointer_UTF8 ("caf\xc3\xa8"));

    EXPECT_EQ (row.install().ending, Ending::finished);
    EXPECT_TRUE (row.questions.seen.empty());
    EXPECT_EQ ((folder / "x.bin").loadFileAsString(), "x");
    EXPECT_EQ ((bundle / "link").getLinkedTarget(), folder);
}

TEST (Install, AFileWhoseFolderHasNoEntryEndsTheBundleWithAnErrorBox)
{
    RowFiles row ("bundle-missing-folder", layout::aax64);
    TempFolder temp;
    row.choose (temp.folder);
    const auto bundle = temp / "Lumetra.aaxplugin";

    const auto outcome = row.install();
    ASSERT_EQ (row.questions.seen.size(), 1u);
    EXPECT_EQ (row.questions.seen[0].title, "Error");
    EXPECT_EQ (row.questions.seen[0].message, "Could not create:\n" + bundle.getFullPathName() + "\nCould not create:\n" + (bundle / "NoFolder" / "file.bin").getFullPathName());

    // Never put in place part-written: nothing to store or find later.
    EXPECT_EQ (outcome.ending, Ending::notDone);
    EXPECT_FALSE (outcome.anyFileWritten);
    EXPECT_EQ (filesBelow (temp.folder), juce::StringArray());
}

TEST (Install, ARowThatWroteNothingIsNotFinishedAndItsFolderIsNotStored)
{
    struct Case
    {
        const char* archive;
        const layout::Row& row;
        bool fullVolume; // the write fails and is answered with "Ignore"
    };
    const Case cases[] = {
        { "damaged-vst3", layout::vst3_64, false }, // the entry does not read whole
        { "complete", layout::vst64, true },
        { "nothing-readable", layout::aax64, false }, // no file of the bundle reads whole
    };

    for (const auto& c : cases)
    {
        RowFiles row (c.archive, c.row);
        TempFolder temp;
        std::unique_ptr<ScopedMount> volume;

        if (c.fullVolume)
        {
            volume = std::make_unique<ScopedMount> (temp / "small", 64);

            if (! volume->mounted)
                continue; // this machine allows no tmpfs mounts

            volume->fill();
        }

        row.choose (volume != nullptr ? volume->folder : temp.folder);
        row.questions.answer (RetryIgnoreCancel::ignore);
        const auto outcome = row.install();
        EXPECT_FALSE (row.questions.seen.empty()) << c.archive;
        EXPECT_EQ (outcome.ending, Ending::notDone) << c.archive;
        EXPECT_FALSE (outcome.anyFileWritten) << c.archive;
    }
}

TEST (Install, FolderEntriesThatNameTheBundleItselfAreSkipped)
{
    // "ContentLibrary//" and "AAX/Lumetra.aaxplugin/./": nothing to create,
    // not an entry that leaves its folder.
    TempFolder temp;

    for (const auto* kind : { &layout::aax64, &layout::contentLibrary })
    {
        RowFiles row ("folders-naming-the-bundle", *kind);
        row.choose (temp.folder);
        EXPECT_EQ (row.install().ending, Ending::finished) << kind->name;
        EXPECT_TRUE (row.questions.seen.empty()) << kind->name << ": " << row.questions.describeSeen();
    }

    EXPECT_TRUE ((temp / "Lumetra.aaxplugin/Contents/x64/Lumetra.aaxplugin").existsAsFile());
    EXPECT_EQ ((temp / "Library.Lumetra/Presets/a.tesk3").loadFileAsString(), "preset a");
}

TEST (Install, NothingIsWrittenThroughALinkThatWasAlreadyThere)
{
    // The library's removal keeps what does not match its pattern: a link
    // among it, or the library's folder itself as a link (a library moved to
    // another drive, or a junction planted where users may create folders),
    // would have its pattern files deleted and the new files written
    // wherever it points. Such a row is refused before anything is touched.
    struct Case
    {
        const char* linked;
        bool install;
    };
    const Case cases[] = { { "Library.Lumetra/Presets", true }, { "Library.Lumetra", true }, { "Library.Lumetra", false }, { "", true }, { "", false } };

    for (const auto& c : cases)
    {
        RowFiles row ("folders-naming-the-bundle", layout::contentLibrary);
        TempFolder temp;
        const auto outside = temp / "outside";
        const juce::StringArray outsideFiles = lines ({ "keep.wav", "notes.txt", "song.tesk3", "sub", "sub/deep.txt" });

        for (auto& f : outsideFiles)
            if (f != "sub")
                makeFile (outside / f);

        const auto fileMode = modeOf (outside / "keep.wav"), folderMode = modeOf (outside / "sub");

        makeFile (temp / "chosen/Library.Lumetra/keep.dat");
        const auto link = (temp / "chosen").getChildFile (c.linked);
        link.deleteRecursively();
        ASSERT_TRUE (outside.createSymbolicLink (link, true)) << c.linked;
        row.choose (temp / "chosen");

        EXPECT_EQ (c.install ? row.install().ending : row.uninstall(), Ending::notDone) << c.linked;
        ASSERT_EQ (row.questions.seen.size(), 1u) << c.linked;
        EXPECT_EQ (row.questions.seen[0].title, "Error");
        EXPECT_EQ (row.questions.seen[0].message, (c.install ? "Could not create:\n" : "Could not remove:\n") + row.target().getFullPathName() + "\n" + (c.install ? "Refused to write through the symbolic link " : "Refused to remove anything through the symbolic link ") + link.getFullPathName());
        EXPECT_EQ (filesBelow (outside), outsideFiles) << c.linked;
        EXPECT_EQ (modeOf (outside / "keep.wav"), fileMode) << c.linked;
        EXPECT_EQ (modeOf (outside / "sub"), folderMode) << c.linked;
        EXPECT_TRUE (link.isSymbolicLink()) << c.linked;
    }
}

TEST (Install, ADamagedEntryOrAFullVolumeKeepsTheEarlierFileAndLeavesNoTemporaryFile)
{
    struct Case
    {
        const char* archive;
        int kilobytesFree; // once the volume was filled; -1: not filled
        const RetryIgnoreCancel* answer; // to "An error has occurred"; nullptr: no such question
        Ending ending;
    };
    const auto cancel = RetryIgnoreCancel::cancel, ignore = RetryIgnoreCancel::ignore, retry = RetryIgnoreCancel::retry;
    const Case cases[] = {
        { "damaged-vst3", -1, nullptr, Ending::notDone }, // fewer bytes than recorded
        { "damaged-vst3-crc", -1, nullptr, Ending::notDone },
        { "complete", 0, &cancel, Ending::cancelled },
        { "complete", 0, &ignore, Ending::notDone },
        { "complete", 0, &retry, Ending::finished }, // room is made before the answer
        // The volume fills in the middle of a block: a short write, not a
        // damaged entry.
        { "large-vst3", 12, &cancel, Ending::cancelled },
        { "large-vst3", 12, &ignore, Ending::notDone },
    };

    for (const auto& c : cases)
    {
        const auto what = juce::String (c.archive) + " " + juce::String (c.kilobytesFree) + (c.answer != nullptr ? " answer " + juce::String ((int) *c.answer) : juce::String());
        TempFolder temp;
        ScopedMount volume (temp / "small", 64);

        if (! volume.mounted)
            GTEST_SKIP() << "this machine allows no tmpfs mounts";

        RowFiles row (c.archive, layout::vst3_64);
        row.choose (volume.folder);
        const auto target = volume.folder / "Lumetra.vst3";
        makeFile (target, "the earlier version");

        if (c.kilobytesFree >= 0)
            volume.fill (c.kilobytesFree);

        if (c.answer != nullptr)
            row.questions.answer (*c.answer, [&]
                                  { (volume.folder / "filler").deleteFile(); });

        EXPECT_EQ (row.install().ending, c.ending) << what;
        ASSERT_EQ (row.questions.seen.size(), 1u) << what;

        if (c.answer != nullptr)
            EXPECT_EQ (row.questions.seen[0].message, "Please close all running applications. Could not create the file:\n" + target.getFullPathName()) << what;
        else
            EXPECT_EQ (row.questions.seen[0].message, "Please contact support: Error Number: 42568\n" + target.getFullPathName()) << what;

        const auto replaced = c.ending == Ending::finished;
        const auto expected = replaced ? juce::String::repeatedString ("vst3-64", 200) : juce::String ("the earlier version");
        EXPECT_EQ (target.loadFileAsString(), expected) << what;

        // Nothing but the target and, unless removed for "Retry", the filler.
        auto remaining = filesBelow (volume.folder);
        remaining.removeString ("filler");
        EXPECT_EQ (remaining, lines ({ "Lumetra.vst3" })) << what;
    }
}

TEST (Install, AnEntryLargerThanAnyBufferIsStreamedNotHeld)
{
    if (! resetPeakResidentSet())
        GTEST_SKIP() << "the peak resident set cannot be reset here";

    const auto kilobytes = [] (const char* field)
    {
        juce::StringArray status;
        status.addLines (juce::File ("/proc/self/status").loadFileAsString());

        for (const auto& line : status)
            if (line.startsWith (field))
                return line.fromFirstOccurrenceOf (":", false, false).trim().getLargeIntValue();

        return (juce::int64) -1;
    };

    RowFiles row ("large-vst3", layout::vst3_64);
    TempFolder temp;
    row.choose (temp.folder);
    constexpr juce::int64 size = 128 << 20;

    const auto before = kilobytes ("VmRSS");
    resetPeakResidentSet();
    EXPECT_EQ (row.files->getInstallSize(), size);
    EXPECT_EQ (row.install().ending, Ending::finished);
    const auto peak = kilobytes ("VmHWM");

    EXPECT_EQ ((temp / "Lumetra.vst3").getSize(), size);
    EXPECT_EQ (row.questions.bytesWritten, size);
    EXPECT_LT (peak - before, 16 * 1024) << "the resident set grew from " << before << " kB to a peak of " << peak << " kB";
}

TEST (Install, AnUnreadableBundleLeavesTheEarlierOneAsItWas)
{
    // The earlier bundle used to be removed before a single entry was read.
    for (auto* archive : { "damaged", "nothing-readable" })
    {
        RowFiles row (archive, layout::aax64);
        TempFolder temp;
        row.choose (temp.folder);
        makeFile (temp / "Lumetra.aaxplugin/Contents/x64/Lumetra.aaxplugin", "the earlier version");
        makeFile (temp / "Lumetra.aaxplugin/old.bin");

        const auto outcome = row.install();
        ASSERT_GE (row.questions.seen.size(), 1u) << archive;
        EXPECT_EQ (row.questions.seen[0].title, "Internal Error");
        EXPECT_EQ (row.questions.seen[0].message, "Please contact support: Error Number: 553565732");
        EXPECT_EQ (filesBelow (temp / "Lumetra.aaxplugin"), lines ({ "Contents", "Contents/x64", "Contents/x64/Lumetra.aaxplugin", "old.bin" })) << archive;
        EXPECT_EQ ((temp / "Lumetra.aaxplugin/Contents/x64/Lumetra.aaxplugin").loadFileAsString(), "the earlier version");
        EXPECT_EQ (outcome.ending, Ending::notDone) << archive;
        EXPECT_FALSE (outcome.anyFileWritten) << archive;
    }
}

TEST (Install, ABundleWithAFileHeldByTheHostIsSwappedInAndTheEarlierOneClearedLater)
{
    // A host holds the 64-bit binary of the earlier bundle: the new bundle
    // still takes the bundle's name whole; what could not be deleted of the
    // earlier one waits, hidden, for the next run.
    RowFiles row ("complete", layout::aax64);
    TempFolder temp;
    row.choose (temp.folder);
    const auto held = temp / "Lumetra.aaxplugin/Contents/x64/Lumetra.aaxplugin";
    makeFile (held, "the earlier version");

    {
        ScopedImmutable immutable (held);

        if (! immutable.held)
            GTEST_SKIP() << "chattr +i does not work here";

        const auto outcome = row.install();
        EXPECT_TRUE (row.questions.seen.empty()) << row.questions.describeSeen();
        EXPECT_EQ (outcome.ending, Ending::finished);
        EXPECT_EQ ((temp / "Lumetra.aaxplugin/Contents/x64/Lumetra.aaxplugin").loadFileAsString(), juce::String::repeatedString ("aax64", 120));
    }

    // The host lets go of the earlier binary, which went aside with its bundle.
    for (const auto& entry : juce::RangedDirectoryIterator (temp.folder, true, "Lumetra.aaxplugin", juce::File::findFiles))
        if (entry.getFile().getFullPathName().contains (StagedEntryFile::asideSuffix))
            ScopedImmutable { entry.getFile() };

    EXPECT_EQ (row.uninstall(), Ending::finished);
    EXPECT_EQ (filesBelow (temp.folder), juce::StringArray()) << filesBelow (temp.folder).joinIntoString (" ");
}

TEST (Install, ABundleThatCannotBeMovedAsideIsAskedAboutAndKeptUntilRetrySwapsItOut)
{
    // The earlier bundle cannot be renamed: the swap leaves every name as it
    // was and asks; "Retry" once it can swaps the new bundle in.
    RowFiles row ("complete", layout::aax64);
    TempFolder temp;
    row.choose (temp.folder);
    const auto bundle = temp / "Lumetra.aaxplugin";
    makeFile (bundle / "Contents/x64/Lumetra.aaxplugin", "the earlier version");
    auto immutable = std::make_unique<ScopedImmutable> (bundle);

    if (! immutable->held)
        GTEST_SKIP() << "chattr +i does not work here";

    juce::StringArray duringTheQuestion;
    row.questions.answer (RetryIgnoreCancel::retry, [&]
                          {
                              duringTheQuestion = filesBelow (temp.folder);
                              immutable.reset(); });

    EXPECT_EQ (row.install().ending, Ending::finished);
    ASSERT_EQ (row.questions.seen.size(), 1u);
    EXPECT_EQ (row.questions.seen[0].message, TargetFiles::couldNotRemoveFolder (bundle));
    EXPECT_TRUE (duringTheQuestion.contains ("Lumetra.aaxplugin/Contents/x64/Lumetra.aaxplugin")) << duringTheQuestion.joinIntoString (" ");
    EXPECT_EQ ((bundle / "Contents/x64/Lumetra.aaxplugin").loadFileAsString(), juce::String::repeatedString ("aax64", 120));
    EXPECT_EQ (filesBelow (temp.folder, juce::File::findFiles).size(), filesBelow (bundle, juce::File::findFiles).size() + 1) // and the record
        << filesBelow (temp.folder).joinIntoString (" ");
}

TEST (Install, NamesWindowsWouldNotWriteAsNamedAreRefusedByTheInstallerAndTheCheckAlike)
{
    // The vendor's check called these fine while the installer skipped them
    // in silence, wrote them under another name or failed: now both refuse
    // them, with the same words, and the row is not installed.
    struct Case
    {
        const char* tag;
        const layout::Row& row;
        const char* problem; // the start of what both say
    };
    const Case cases[] = {
        { "backslash", layout::contentLibrary, "holds a backslash" },
        { "backslash-dotdot", layout::contentLibrary, "leaves its folder" },
        { "long", layout::contentLibrary, "has a part longer than 255" },
        { "device", layout::contentLibrary, "has a part that Windows takes for a device" },
        { "device-bare", layout::contentLibrary, "has a part that Windows takes for a device" },
        { "trailing-dot", layout::contentLibrary, "has a part that ends in a dot" },
        { "trailing-space", layout::contentLibrary, "has a part that ends in a dot" },
        { "dot-part", layout::contentLibrary, "has a \".\" part" },
        { "character", layout::contentLibrary, "has a character that Windows does not take" },
        { "tilde", layout::contentLibrary, "has a part that begins with \"~\"" },
        { "tilde-link", layout::aax64, "has a part that begins with \"~\"" },
    };

    for (const auto& c : cases)
    {
        const auto archive = juce::String ("names-") + c.tag;
        const auto problems = payload::checkProductArchive (std::make_unique<juce::MemoryInputStream> (loadArchive (archive), true), archive);
        juce::StringArray lines;

        for (const auto& p : problems)
            if (! p.problem.startsWith ("comes before any"))
                lines.add (p.entry + ": " + p.problem);

        ASSERT_EQ (lines.size(), 1) << c.tag << ": " << lines.joinIntoString ("\n");
        EXPECT_TRUE (lines[0].contains (c.problem) && lines[0].endsWith ("; the installer refuses it")) << lines[0];

        RowFiles row (archive, c.row);
        TempFolder temp;
        row.choose (temp.folder / "chosen");
        EXPECT_EQ (row.install().ending, Ending::notDone) << c.tag;
        ASSERT_EQ (row.questions.seen.size(), 1u) << c.tag << ": " << row.questions.describeSeen();
        EXPECT_EQ (row.questions.seen[0].title, "Error");
        EXPECT_TRUE (row.questions.seen[0].message.contains (c.problem) || juce::String (c.problem) == "leaves its folder") << row.questions.seen[0].message;
        EXPECT_EQ (filesBelow (temp.folder).joinIntoString (" ").contains ("pwned"), false) << c.tag;
    }
}

TEST (Install, EntriesBeyondTwoGigabytesInTheArchiveAreWrittenWhole)
{
    // All but the metadata lies 2.2 GB into the archive (a hole in a sparse
    // file), past what a signed 32-bit offset reaches.
    ASSERT_GT (juce::File (KESTRUNE_TEST_ARCHIVES).getChildFile ("beyond-2gib.zip").getSize(), (juce::int64) 1 << 31);
    const auto nearBytes = loadArchive ("complete");
    payload::Archive near (streamOf (nearBytes));

    for (const auto* row : { &layout::vst64, &layout::vst3_64, &layout::vst32, &layout::vst3_32, &layout::aax64 })
    {
        RowFiles far ("beyond-2gib", *row);
        TempFolder temp;
        far.choose (temp.folder);
        ASSERT_EQ (far.install().ending, Ending::finished) << row->getArchivePath ("Lumetra");

        const auto prefix = row->getArchivePath ("Lumetra");
        int compared = 0;

        for (int i = 0; i < near.getNumEntries(); ++i)
        {
            const auto name = near.getName (i);

            if (! name.startsWith (prefix) || name.endsWithChar ('/'))
                continue;

            const auto installed = row->isBundle ? far.target().getChildFile (name.fromFirstOccurrenceOf (prefix, false, false)) : far.target();
            juce::MemoryBlock expected, written;
            near.readBytes (name, expected);
            EXPECT_TRUE (installed.loadFileAsData (written) && written == expected) << name;
            ++compared;
        }

        EXPECT_GT (compared, 0) << prefix;
    }
}
