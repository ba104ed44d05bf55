// Writing rows against real folders, real file system faults (full and
// read-only volumes, files held open, a killed write) and hostile archives,
// and runs through the window.

#include "platform/Platform.h"
#include "settings/KestruneProperties.h"
#include "support/RowTestSupport.h"
#include "support/ScopedMount.h"
#include "targets/PluginLocationInstaller.h"
#include "wizard/ProgressComponent.h"

#include <cstdlib>
#include <set>

using namespace testing_support;

TEST (Install, WritesTheFileLogsItsStepsAndRemembersTheFolder)
{
    Installer installer ("complete");
    TempFolder temp;
    auto& c = *installer.component;
    auto* row = installer.row ("VST3_64");
    choose (row, temp / "VST3" / "Orvane");

    ASSERT_TRUE (row->installTarget());
    const auto target = temp / "VST3" / "Orvane" / "Lumetra.vst3";
    EXPECT_EQ (target.loadFileAsString(), juce::String::repeatedString ("vst3-64", 200));
    EXPECT_EQ (row->statusText, "finished");

    const auto folder = (temp / "VST3" / "Orvane").getFullPathName();
    EXPECT_TRUE (c.logView.getText().endsWith ("Create Path: " + folder + "\nRemove File: " + target.getFullPathName()
                                               + "\nCreate File: " + target.getFullPathName() + "\n"));
    EXPECT_EQ (c.settings.getValue ("InstallLocation_Lumetra_VST3_64"), folder);
    EXPECT_EQ (c.settings.getValue ("InstallLocation_VST3_64"), folder);

    // Again: the folder exists, the earlier file is removed first.
    c.logView.clear();
    ASSERT_TRUE (row->installTarget());
    EXPECT_EQ (c.logView.getText(), "Remove File: " + target.getFullPathName() + "\nRemove Single File: " + target.getFullPathName() + "\nCreate File: " + target.getFullPathName() + "\n");
}

TEST (Install, AFileWhereTheFolderMustGoIsAskedAboutAndRetryRetries)
{
    Installer installer ("complete");
    TempFolder temp;
    auto* row = installer.row ("VST_64");
    const auto blocked = temp / "blocked";
    choose (row, blocked);

    {
        makeFile (blocked, "I am a file");
        ModalAnswerer answerer;
        answerer.answer ("An error has occurred", "Cancel Installation");
        EXPECT_FALSE (row->installTarget());
        ASSERT_EQ (answerer.seen.size(), 1u);
        EXPECT_TRUE (answerer.seen[0].message.startsWith ("Please close all running applications. Could not create the directory:\n"
                                                          + blocked.getFullPathName() + "\n"));
        EXPECT_TRUE (blocked.existsAsFile());
        EXPECT_EQ (row->statusText, "");
    }
    {
        ModalAnswerer answerer;
        answerer.answer ("An error has occurred", "Retry", [&]
                         { blocked.deleteFile(); });
        EXPECT_TRUE (row->installTarget());
        EXPECT_EQ (answerer.seen.size(), 1u);
        EXPECT_TRUE ((blocked / "Lumetra.dll").existsAsFile());
    }
}

TEST (Install, AFullVolumeAsksAndCancelLeavesNoHalfWrittenFile)
{
    TempFolder temp;
    ScopedMount volume (temp / "small", 64);

    if (! volume.mounted)
        GTEST_SKIP() << "this machine allows no tmpfs mounts";

    Installer installer ("complete");
    auto* row = installer.row ("VST3_64");
    choose (row, volume.folder);
    volume.fill();

    ModalAnswerer answerer;
    answerer.answer ("An error has occurred", "Cancel Installation");
    EXPECT_FALSE (row->installTarget());
    ASSERT_EQ (answerer.seen.size(), 1u);
    EXPECT_EQ (answerer.seen[0].message, "Please close all running applications. Could not create the file:\n" + (volume.folder / "Lumetra.vst3").getFullPathName());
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
        const char* settingsId;
        const char* leftover;
        bool install;
    };
    const Case cases[] = {
        { "complete", "VST_64", ".Lumetra.dll.0badc0de.kestrune-partial", true },
        { "complete", "VST_64", ".Lumetra.dll.0badc0de.kestrune-partial", false },
        { "many-files", "ContentLibrary", "Library.Lumetra/Bank0/.p000.tesk3.0badc0de.kestrune-partial", false },
        { "many-files", "ContentLibrary", "Library.Lumetra/Bank0/.p000.tesk3.0badc0de.kestrune-partial", true },
    };

    for (const auto& c : cases)
    {
        Installer installer (c.archive);
        TempFolder temp;
        auto* row = installer.row (c.settingsId);
        choose (row, temp.folder);
        ModalAnswerer answerer;
        ASSERT_TRUE (row->installTarget()) << c.leftover;
        makeFile (temp / c.leftover, "half a plug-in");
        makeFile (temp / ".Other.dll.0badc0de.kestrune-partial", "another's");

        EXPECT_TRUE (c.install ? row->installTarget() : row->uninstallTarget()) << c.leftover;
        EXPECT_EQ (row->statusText, "finished") << c.leftover;
        EXPECT_FALSE ((temp / c.leftover).exists()) << c.leftover;
        EXPECT_TRUE ((temp / ".Other.dll.0badc0de.kestrune-partial").existsAsFile()) << c.leftover;
        EXPECT_EQ (row->getTargetFile().exists(), c.install) << c.leftover;
        EXPECT_TRUE (answerer.seen.empty()) << c.leftover << ": " << (answerer.seen.empty() ? juce::String() : answerer.seen[0].title + " " + answerer.seen[0].message);
    }
}

TEST (Install, ABundleIsExtractedWholeMarkedReadOnlyAndRemovedAgain)
{
    Installer installer ("links");
    TempFolder temp;
    auto* row = installer.row ("AAX_64");
    choose (row, temp.folder);
    const auto bundle = temp / "Lumetra.aaxplugin";

    ModalAnswerer answerer;
    ASSERT_TRUE (row->installTarget());
    EXPECT_TRUE (answerer.seen.empty());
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
    ASSERT_TRUE (row->installTarget());
    ASSERT_TRUE (row->uninstallTarget());
    EXPECT_FALSE (bundle.exists());
    EXPECT_TRUE (temp.folder.isDirectory());
}

TEST (Install, HostileEntriesWriteNothingOutsideTheBundle)
{
    for (auto* archive : { "hostile-dotdot", "hostile-dotdot-backslash", "hostile-absolute", "hostile-drive", "hostile-nested-dotdot", "hostile-link" })
    {
        Installer installer (archive);
        TempFolder temp;
        const auto plugIns = temp / "Avid" / "Plug-Ins";
        auto* row = installer.row ("AAX_64");
        choose (row, plugIns);
        juce::File ("/tmp/kestrune-escaped.txt").deleteFile();

        ModalAnswerer answerer;
        EXPECT_TRUE (row->installTarget()) << archive; // the row ends, after the "Error" box
        ASSERT_EQ (answerer.seen.size(), 1u) << archive;
        EXPECT_EQ (answerer.seen[0].title, "Error");
        EXPECT_TRUE (answerer.seen[0].message.contains ("Refused")) << archive;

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
        Installer installer ("damaged-vst3");
        TempFolder temp;
        auto* row = installer.row ("VST3_64");
        choose (row, temp.folder);
        makeFile (temp / "Lumetra.vst3", "the earlier version");

        ModalAnswerer answerer;
        EXPECT_TRUE (row->installTarget());
        ASSERT_EQ (answerer.seen.size(), 1u);
        EXPECT_EQ (answerer.seen[0].message, "Please contact support: Error Number: 42568\n" + (temp / "Lumetra.vst3").getFullPathName());
        EXPECT_EQ ((temp / "Lumetra.vst3").loadFileAsString(), "the earlier version");
    }
    // A file whose bytes do not match their CRC-32, and a link text longer
    // than any path, which is not read on: each skipped with its box, the
    // rest of the bundle written, the row not installed.
    for (auto [archive, skipped] : { std::pair { "damaged", "Contents/bad-crc.bin" }, std::pair { "long-link", "Contents/long.dll" } })
    {
        Installer installer (archive);
        TempFolder temp;
        auto* row = installer.row ("AAX_64");
        choose (row, temp.folder);

        ModalAnswerer answerer;
        EXPECT_TRUE (row->installTarget());
        ASSERT_EQ (answerer.seen.size(), 1u) << archive;
        EXPECT_EQ (answerer.seen[0].message, "Please contact support: Error Number: 553565732");
        const auto file = temp / "Lumetra.aaxplugin" / skipped;
        EXPECT_FALSE (file.exists() || file.isSymbolicLink()) << archive;
        EXPECT_TRUE ((temp / "Lumetra.aaxplugin" / "PlugIn.ico").existsAsFile()) << archive;
        EXPECT_EQ (row->statusText, "not installed") << archive;
    }
}

TEST (Install, NamesAndLinkTargetsThatAreNotUtf8AreReadAsWindows1252)
{
    // Taken as UTF-8, the byte 0xe8 swallowed the "/" after it: File::isAChildOf
    // recursed until the stack overflowed. The link's target is decoded the
    // same way, so that it names the folder extracted beside it.
    Installer installer ("names-not-utf8");
    TempFolder temp;
    auto* row = installer.row ("AAX_64");
    choose (row, temp.folder);
    const auto bundle = temp / "Lumetra.aaxplugin";
    const auto folder = bundle.getChildFile (juce::CharPointer_UTF8 ("caf\xc3\xa8"));

    ModalAnswerer answerer;
    ASSERT_TRUE (row->installTarget());
    EXPECT_TRUE (answerer.seen.empty());
    EXPECT_EQ ((folder / "x.bin").loadFileAsString(), "x");
    EXPECT_EQ ((bundle / "link").getLinkedTarget(), folder);
}

TEST (Install, AFileWhoseFolderHasNoEntryEndsTheBundleWithAnErrorBox)
{
    Installer installer ("bundle-missing-folder");
    TempFolder temp;
    auto* row = installer.row ("AAX_64");
    choose (row, temp.folder);
    const auto bundle = temp / "Lumetra.aaxplugin";

    ModalAnswerer answerer;
    EXPECT_TRUE (row->installTarget());
    ASSERT_EQ (answerer.seen.size(), 1u);
    EXPECT_EQ (answerer.seen[0].title, "Error");
    EXPECT_EQ (answerer.seen[0].message, "Could not create:\n" + bundle.getFullPathName() + "\nCould not create:\n" + (bundle / "NoFolder" / "file.bin").getFullPathName());

    // Partly written: not installed, but its folder is stored so that a
    // later run finds it and can remove it.
    EXPECT_EQ (row->statusText, "not installed");
    EXPECT_FALSE (row->written);
    EXPECT_EQ (installer.component->settings.getValue (row->getProductLocationKey()), temp.folder.getFullPathName());
}

TEST (Install, ASecondClickWhileARunIsInProgressStartsNothing)
{
    TempFolder temp;
    ScopedMount volume (temp / "full", 64);

    if (! volume.mounted)
        GTEST_SKIP() << "this machine allows no tmpfs mounts";

    volume.fill();
    Installer installer ("complete");
    installer.agree(); // a run starts only once every row is set up
    auto& c = *installer.component;

    for (auto* row : c.targets)
        choose (row, volume.folder);

    // A second run would open its own box inside this one's answer, where no
    // answer can reach it: the test would hang instead of passing.
    ModalAnswerer answerer;
    answerer.answer ("Not Enough Space!", "OK", [&]
                     { c.buttonClicked (&c.installButton); });
    c.buttonClicked (&c.installButton);

    ASSERT_EQ (answerer.seen.size(), 1u);
    EXPECT_EQ (answerer.seen[0].title, "Not Enough Space!");
    EXPECT_EQ (filesBelow (volume.folder), lines ({ "filler" }));
}

TEST (Install, ARowThatWroteNothingIsNotFinishedAndItsFolderIsNotStored)
{
    struct Case
    {
        const char* archive;
        const char* settingsId;
        bool fullVolume; // the write fails and is answered with "Ignore"
    };
    const Case cases[] = {
        { "damaged-vst3", "VST3_64", false }, // the entry does not read whole
        { "complete", "VST_64", true },
        { "nothing-readable", "AAX_64", false }, // no file of the bundle reads whole
    };

    for (const auto& c : cases)
    {
        Installer installer (c.archive);
        TempFolder temp;
        auto* row = installer.row (c.settingsId);
        std::unique_ptr<ScopedMount> volume;

        if (c.fullVolume)
        {
            volume = std::make_unique<ScopedMount> (temp / "small", 64);

            if (! volume->mounted)
                continue; // this machine allows no tmpfs mounts

            volume->fill();
        }

        choose (row, volume != nullptr ? volume->folder : temp.folder);
        forgetStoredFolder (installer, row);

        ModalAnswerer answerer;
        answerer.answer ("An error has occurred", "Ignore");
        EXPECT_TRUE (row->installTarget()) << c.archive;
        EXPECT_FALSE (answerer.seen.empty()) << c.archive;
        EXPECT_FALSE (row->written) << c.archive;
        EXPECT_EQ (row->statusText, "not installed") << c.archive;
        EXPECT_EQ (installer.component->settings.getValue (row->getProductLocationKey()), "") << c.archive;
        EXPECT_EQ (installer.component->settings.getValue (row->getGenericLocationKey()), "") << c.archive;
    }
}

TEST (Install, FolderEntriesThatNameTheBundleItselfAreSkipped)
{
    // "ContentLibrary//" and "AAX/Lumetra.aaxplugin/./": nothing to create,
    // not an entry that leaves its folder.
    Installer installer ("folders-naming-the-bundle");
    TempFolder temp;

    for (auto* id : { "AAX_64", "ContentLibrary" })
    {
        auto* row = installer.row (id);
        choose (row, temp.folder);
        ModalAnswerer answerer;
        EXPECT_TRUE (row->installTarget()) << id;
        EXPECT_TRUE (answerer.seen.empty()) << id << ": " << answerer.seen[0].message;
        EXPECT_EQ (row->statusText, "finished") << id;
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
        Installer installer ("folders-naming-the-bundle");
        TempFolder temp;
        auto* row = installer.row ("ContentLibrary");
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
        choose (row, temp / "chosen");

        ModalAnswerer answerer;
        EXPECT_TRUE (c.install ? row->installTarget() : row->uninstallTarget()) << c.linked;
        ASSERT_EQ (answerer.seen.size(), 1u) << c.linked;
        EXPECT_EQ (answerer.seen[0].title, "Error");
        EXPECT_EQ (answerer.seen[0].message, (c.install ? "Could not create:\n" : "Could not remove:\n") + row->getTargetFile().getFullPathName() + "\n" + (c.install ? "Refused to write through the symbolic link " : "Refused to remove anything through the symbolic link ") + link.getFullPathName());
        EXPECT_EQ (filesBelow (outside), outsideFiles) << c.linked;
        EXPECT_EQ (modeOf (outside / "keep.wav"), fileMode) << c.linked;
        EXPECT_EQ (modeOf (outside / "sub"), folderMode) << c.linked;
        EXPECT_TRUE (link.isSymbolicLink()) << c.linked;
        EXPECT_EQ (row->statusText, c.install ? "not installed" : "not removed") << c.linked;
        EXPECT_FALSE (c.install ? row->written : row->removed) << c.linked;
    }
}

TEST (Install, ADamagedEntryOrAFullVolumeKeepsTheEarlierFileAndLeavesNoTemporaryFile)
{
    struct Case
    {
        const char* archive;
        int kilobytesFree; // once the volume was filled; -1: not filled
        const char* answer; // to "An error has occurred"; nullptr: no such box
        bool returns;
        bool replaced;
    };
    const Case cases[] = {
        { "damaged-vst3", -1, nullptr, true, false }, // fewer bytes than recorded
        { "damaged-vst3-crc", -1, nullptr, true, false },
        { "complete", 0, "Cancel Installation", false, false },
        { "complete", 0, "Ignore", true, false },
        { "complete", 0, "Retry", true, true }, // room is made before the answer
        // The volume fills in the middle of a block: a short write, not a
        // damaged entry.
        { "large-vst3", 12, "Cancel Installation", false, false },
        { "large-vst3", 12, "Ignore", true, false },
    };

    for (const auto& c : cases)
    {
        const auto what = juce::String (c.archive) + " " + juce::String (c.kilobytesFree) + (c.answer != nullptr ? juce::String (" ") + c.answer : juce::String());
        TempFolder temp;
        ScopedMount volume (temp / "small", 64);

        if (! volume.mounted)
            GTEST_SKIP() << "this machine allows no tmpfs mounts";

        Installer installer (c.archive);
        auto* row = installer.row ("VST3_64");
        choose (row, volume.folder);
        const auto target = volume.folder / "Lumetra.vst3";
        makeFile (target, "the earlier version");

        if (c.kilobytesFree >= 0)
            volume.fill (c.kilobytesFree);

        ModalAnswerer answerer;

        if (c.answer != nullptr)
            answerer.answer ("An error has occurred", c.answer, [&]
                             { (volume.folder / "filler").deleteFile(); });

        EXPECT_EQ (row->installTarget(), c.returns) << what;
        ASSERT_EQ (answerer.seen.size(), 1u) << what;

        if (c.answer != nullptr)
            EXPECT_EQ (answerer.seen[0].message, "Please close all running applications. Could not create the file:\n" + target.getFullPathName()) << what;
        else
            EXPECT_EQ (answerer.seen[0].message, "Please contact support: Error Number: 42568\n" + target.getFullPathName()) << what;

        const auto expected = c.replaced ? juce::String::repeatedString ("vst3-64", 200) : juce::String ("the earlier version");
        EXPECT_EQ (target.loadFileAsString(), expected) << what;
        EXPECT_EQ (row->written, c.replaced) << what;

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

    Installer installer ("large-vst3");
    TempFolder temp;
    auto* row = installer.row ("VST3_64");
    choose (row, temp.folder);
    constexpr juce::int64 size = 128 << 20;

    const auto before = kilobytes ("VmRSS");
    resetPeakResidentSet();
    EXPECT_EQ (row->getInstallSize(), size);
    ASSERT_TRUE (row->installTarget());
    const auto peak = kilobytes ("VmHWM");

    EXPECT_EQ ((temp / "Lumetra.vst3").getSize(), size);
    EXPECT_EQ (row->statusText, "finished");
    EXPECT_LT (peak - before, 16 * 1024) << "the resident set grew from " << before << " kB to a peak of " << peak << " kB";
}

namespace
{
/** An installation of the rows of "large-vst3" through the install button,
    sampling the window from a timer during the long write of the 64-bit
    VST3 row. With `cancel`, the timer presses "Cancel" at its first tick
    during that write; with `lastRow`, the AAX row after it is unticked, so
    that the long write is the run's last. At each tick the timer also
    clicks the 32-bit VST row's toggle through the window: a run takes no
    clicks on the rows. True when the outcome is as it must be. */
bool installWithALongWrite (bool cancel, bool lastRow)
{
    Installer installer ("large-vst3");
    installer.agree();
    auto& c = *installer.component;
    TempFolder temp;

    for (auto* row : c.targets)
    {
        choose (row, temp / row->getSettingsId());
        row->enableToggle.setToggleState (true, juce::dontSendNotification); // AAX is off without Avid's folder
    }

    if (lastRow)
        installer.row ("AAX_64")->enableToggle.setToggleState (false, juce::dontSendNotification);

    c.setBounds (0, 0, 800, 600);
    c.addToDesktop (0);
    c.setVisible (true);
    auto& toggle = installer.row ("VST_32")->enableToggle;
    int toggleClicks = 0;
    toggle.onClick = [&]
    { ++toggleClicks; };
    const auto toggleCentre = c.getLocalPoint (&toggle, toggle.getLocalBounds().getCentre()).toFloat();

    // The fourth of five rows writes 128 MB: its share is 3/5 to 4/5. Its
    // file is written beside its place and moved there whole.
    const auto target = temp / "VST3_64" / "Lumetra.vst3";
    constexpr juce::int64 size = 128 << 20;
    const auto isBeingWritten = [&]
    {
        for (const auto& f : target.getParentDirectory().findChildFiles (juce::File::findFiles, false))
            if (f != target && f.getSize() < size)
                return true;

        return false;
    };
    const auto rowStart = 3.0f / 5.0f;
    const auto rowEnd = 4.0f / 5.0f;
    int ticksDuringTheWrite = 0, ticksAfterTheCancel = 0;
    std::set<float> barAfterTheCancel;

    struct Sampler : juce::Timer
    {
        std::function<void()> onTick;
        void timerCallback() override { onTick(); }
    } sampler;

    sampler.onTick = [&]
    {
        const auto value = c.progress->value;

        if (! (value > rowStart && value < rowEnd && isBeingWritten()))
            return;

        if (++ticksDuringTheWrite == 1 && cancel)
        {
            c.buttonClicked (&c.cancelButton);
        }
        else if (cancel)
        {
            ++ticksAfterTheCancel;
            barAfterTheCancel.insert (value);
        }

        if (auto* peer = c.getPeer())
            for (int mods : { (int) juce::ModifierKeys::leftButtonModifier, 0 })
                peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, toggleCentre, juce::ModifierKeys (mods), 0.0f, 0.0f, juce::Time::currentTimeMillis());
    };
    sampler.startTimer (5);

    ModalAnswerer answerer;
    answerer.answer ("Please confirm the installation settings:", "Install Now!");
    c.buttonClicked (&c.installButton);
    sampler.stopTimer();

    // Cancelled or not, the file being written is written whole; a cancel
    // stops the run before the next row, and during the last row as well
    // it ends with the cancellation's box. Meanwhile the window paints on
    // and its bar moves.
    const auto nextRow = temp / "AAX_64" / "Lumetra.aaxplugin";
    const auto closing = answerer.seen.empty() ? juce::String() : answerer.seen.back().title;
    std::fprintf (stderr, "timer ticks during the write: %d, after the cancel %d with %d bar positions; clicks on a row: %d; file %lld bytes; next row %s; boxes %d, the last \"%s\"\n", ticksDuringTheWrite, ticksAfterTheCancel, (int) barAfterTheCancel.size(), toggleClicks, (long long) target.getSize(), nextRow.exists() ? "written" : "not written", (int) answerer.seen.size(), closing.toRawUTF8());
    return ticksDuringTheWrite > 1 && target.getSize() == size && nextRow.exists() == ! (cancel || lastRow)
           && toggleClicks == 0 && answerer.seen.size() == 2
           && closing == (cancel ? "Installation canceled!" : "Installation has finished!")
           && (! cancel || (ticksAfterTheCancel > 0 && barAfterTheCancel.size() > 1));
}
} // namespace

TEST (Install, TheWindowAnswersDuringALongWriteAndTheBarFollowsItsBytes)
{
    // A run ends with a quit request, which would stay with this process:
    // each run goes in a child.
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    EXPECT_EXIT (std::_Exit (installWithALongWrite (false, false) ? 0 : 1), ::testing::ExitedWithCode (0), "");
    EXPECT_EXIT (std::_Exit (installWithALongWrite (true, false) ? 0 : 1), ::testing::ExitedWithCode (0), "");
    EXPECT_EXIT (std::_Exit (installWithALongWrite (true, true) ? 0 : 1), ::testing::ExitedWithCode (0), "");
}

TEST (Install, AnUnreadableBundleLeavesTheEarlierOneAsItWas)
{
    // The earlier bundle used to be removed before a single entry was read.
    for (auto* archive : { "damaged", "nothing-readable" })
    {
        Installer installer (archive);
        TempFolder temp;
        auto* row = installer.row ("AAX_64");
        choose (row, temp.folder);
        makeFile (temp / "Lumetra.aaxplugin/Contents/x64/Lumetra.aaxplugin", "the earlier version");
        makeFile (temp / "Lumetra.aaxplugin/old.bin");
        forgetStoredFolder (installer, row);

        ModalAnswerer answerer;
        EXPECT_TRUE (row->installTarget()) << archive;
        ASSERT_EQ (answerer.seen.size(), 1u) << archive;
        EXPECT_EQ (answerer.seen[0].title, "Internal Error");
        EXPECT_EQ (answerer.seen[0].message, "Please contact support: Error Number: 553565732");
        EXPECT_EQ (filesBelow (temp / "Lumetra.aaxplugin"), lines ({ "Contents", "Contents/x64", "Contents/x64/Lumetra.aaxplugin", "old.bin" })) << archive;
        EXPECT_EQ ((temp / "Lumetra.aaxplugin/Contents/x64/Lumetra.aaxplugin").loadFileAsString(), "the earlier version");
        EXPECT_EQ (row->statusText, "not installed") << archive;
        EXPECT_EQ (installer.component->settings.getValue (row->getProductLocationKey()), "") << archive;
    }
}

TEST (Install, ABundleWithAFileHeldByTheHostIsNotInstalledAfterIgnore)
{
    // A host holds the 64-bit binary: the earlier bundle cannot be removed
    // whole, the new binary cannot replace it, and "Ignore" goes on.
    Installer installer ("complete");
    TempFolder temp;
    auto* row = installer.row ("AAX_64");
    choose (row, temp.folder);
    const auto held = temp / "Lumetra.aaxplugin/Contents/x64/Lumetra.aaxplugin";
    makeFile (held, "the earlier version");
    ScopedImmutable immutable (held);

    if (! immutable.held)
        GTEST_SKIP() << "chattr +i does not work here";

    ModalAnswerer answerer;
    answerer.answer ("An error has occurred", "Ignore"); // the earlier bundle's removal
    answerer.answer ("An error has occurred", "Ignore"); // the new binary's move into place
    EXPECT_TRUE (row->installTarget());
    EXPECT_EQ (held.loadFileAsString(), "the earlier version");
    EXPECT_TRUE ((temp / "Lumetra.aaxplugin/Contents/Win32/Lumetra.aaxplugin").existsAsFile());
    EXPECT_FALSE (row->written);
    EXPECT_EQ (row->statusText, "not installed");
    EXPECT_EQ (installer.component->settings.getValue (row->getProductLocationKey()), temp.folder.getFullPathName());
}

TEST (Install, ARunCarriesOutThePlanThatWasConfirmed)
{
    // Ticking a row or changing a folder after the summary, or unticking a
    // row whose write failed, changed what the run did and how it ended. The
    // run ends the application, so it runs in a child process.
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    EXPECT_EXIT (
        {
            Installer installer ("complete");
            installer.agree();
            TempFolder temp;
            auto& c = *installer.component;
            const auto choose = [&] (const char* id, const juce::File& folder)
            { installer.row (id)->locationChooser.setCurrentFile (folder, false, juce::dontSendNotification); };

            choose ("VST_32", temp / "plan");
            choose ("VST3_32", temp / "plan32");
            choose ("VST3_64", temp / "plan");
            makeFile (temp / "blocked", "a file where the folder must go");
            choose ("VST_64", temp / "blocked");
            installer.row ("VST_32")->enableToggle.setToggleState (false, juce::dontSendNotification);
            installer.row ("AAX_64")->enableToggle.setToggleState (false, juce::dontSendNotification);

            ModalAnswerer answerer;
            answerer.answer ("Please confirm the installation settings:", "Install Now!", [&]
                             {
                                 installer.row ("VST_32")->enableToggle.setToggleState (true, juce::dontSendNotification);
                                 choose ("VST3_64", temp / "elsewhere"); });
            answerer.answer ("An error has occurred", "Ignore", [&]
                             { installer.row ("VST_64")->enableToggle.setToggleState (false, juce::dontSendNotification); });
            answerer.answer ("An error has occurred", "Ignore");
            c.buttonClicked (&c.installButton);

            const auto closing = answerer.seen.empty() ? SeenBox() : answerer.seen.back();
            const auto ok = ! (temp / "plan/Lumetra.dll").exists() && (temp / "plan/Lumetra.vst3").existsAsFile()
                            && (temp / "plan32/Lumetra.vst3").existsAsFile() && ! (temp / "elsewhere").exists()
                            && closing.title == "Installation incomplete!" && closing.message.trim() == "These were not installed:\nVST 64bit";
            std::_Exit (ok ? 0 : 1);
        },
        ::testing::ExitedWithCode (0),
        "");
}
