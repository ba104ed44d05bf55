// Removing rows: the limit on deleting a tree, the library's pattern, links
// and deletions that fail.

#include "platform/Platform.h"
#include "settings/KestruneProperties.h"
#include "support/RowTestSupport.h"
#include "support/ScopedMount.h"
#include "targets/PluginLocationInstaller.h"
#include "wizard/ProgressComponent.h"

#include <cstdlib>
#include <set>

using namespace testing_support;

TEST (Remove, AReadOnlyVolumeAsksAndRetryAfterTheFaultIsGoneSucceeds)
{
    TempFolder temp;
    ScopedMount volume (temp / "ro");

    if (! volume.mounted)
        GTEST_SKIP() << "this machine allows no tmpfs mounts";

    Installer installer ("complete");
    auto* row = installer.row ("VST_64");
    choose (row, volume.folder);
    makeFile (volume.folder / "Lumetra.dll");
    ASSERT_TRUE (volume.remount (true));

    ModalAnswerer answerer;
    answerer.answer ("An error has occurred", "Retry", [&]
                     { volume.remount (false); });
    EXPECT_TRUE (row->uninstallTarget());
    ASSERT_EQ (answerer.seen.size(), 1u);
    EXPECT_EQ (answerer.seen[0].message, "Please close all running applications. Could not remove/replace the file:\n" + (volume.folder / "Lumetra.dll").getFullPathName());
    EXPECT_FALSE ((volume.folder / "Lumetra.dll").exists());
    EXPECT_EQ (row->statusText, "finished");
}

TEST (Remove, MoreThan150FilesAreNeverDeleted)
{
    struct Case
    {
        const char* archive;
        const char* settingsId;
        const char* folderName;
        const char* extension;
        int files;
        bool removed;
        const char* errorNumber;
    };
    const Case cases[] = {
        { "complete", "AAX_64", "Lumetra.aaxplugin", ".bin", 150, true, "" },
        { "complete", "AAX_64", "Lumetra.aaxplugin", ".bin", 151, false, "82468" },
        { "six-rows", "ContentLibrary", "Library.Lumetra", ".tesk3", 150, true, "" },
        { "six-rows", "ContentLibrary", "Library.Lumetra", ".tesk3", 151, false, "57846" },
    };

    for (const auto& c : cases)
    {
        Installer installer (c.archive);
        TempFolder temp;
        auto* row = installer.row (c.settingsId);
        choose (row, temp.folder);
        const auto target = temp / c.folderName;
        makeFiles (target, c.files, c.extension);

        ModalAnswerer answerer;
        EXPECT_EQ (row->uninstallTarget(), c.removed) << c.files << c.extension;
        EXPECT_EQ (target.exists(), ! c.removed) << c.files << c.extension;

        juce::String titles;
        for (auto& b : answerer.seen)
            titles << b.title << " | " << b.message << "\n";

        if (c.removed)
        {
            EXPECT_TRUE (answerer.seen.empty()) << titles;
            EXPECT_TRUE (temp.folder.isDirectory()); // the chosen folder stays
        }
        else
        {
            ASSERT_EQ (answerer.seen.size(), 1u) << titles;
            EXPECT_EQ (answerer.seen[0].title, "Internal Error");
            EXPECT_EQ (answerer.seen[0].message, "Please contact support: Error Number: " + juce::String (c.errorNumber) + "\n" + target.getFullPathName());
            EXPECT_EQ (filesBelow (target).size(), c.files + 3);
        }
    }
}

TEST (Remove, TheArchivesOwnFilesDoNotCountTowardsTheLimit)
{
    // A library or bundle of more than 150 files installed, then updated and
    // uninstalled: the limit counts only what the archive does not put
    // there. More than 150 others still refuse the removal.
    struct Case
    {
        const char* settingsId;
        const char* folderName;
        const char* extension;
        int others;
        const char* errorNumber; // empty: removed
    };
    const Case cases[] = {
        { "ContentLibrary", "Library.Lumetra", ".tesk3", 150, "" }, // 200 presets of the archive's own
        { "ContentLibrary", "Library.Lumetra", ".tesk3", 151, "57846" },
        { "AAX_64", "Lumetra.aaxplugin", ".bin", 150, "" }, // 167 files of the archive's own
        { "AAX_64", "Lumetra.aaxplugin", ".bin", 151, "82468" },
    };

    for (const auto& c : cases)
    {
        const auto what = juce::String (c.settingsId) + " " + juce::String (c.others);
        Installer installer ("many-files");
        TempFolder temp;
        auto* row = installer.row (c.settingsId);
        choose (row, temp.folder);
        const auto target = temp / c.folderName;

        ModalAnswerer answerer;
        ASSERT_TRUE (row->installTarget()) << what;
        ASSERT_TRUE (row->installTarget()) << what; // the update
        EXPECT_TRUE (row->written) << what;
        EXPECT_TRUE ((target / "Bank3/p199.tesk3").existsAsFile() || (target / "Contents/Resources/r159.bin").existsAsFile()) << what;
        EXPECT_TRUE (answerer.seen.empty()) << what << ": " << (answerer.seen.empty() ? juce::String() : answerer.seen[0].message);

        makeFiles (target, c.others, c.extension);
        const auto removed = juce::String (c.errorNumber).isEmpty();
        EXPECT_EQ (row->uninstallTarget(), removed) << what;
        EXPECT_EQ (target.exists(), ! removed) << what;

        if (! removed)
        {
            ASSERT_EQ (answerer.seen.size(), 1u) << what;
            EXPECT_EQ (answerer.seen[0].message, "Please contact support: Error Number: " + juce::String (c.errorNumber) + "\n" + target.getFullPathName()) << what;
        }
    }
}

TEST (Remove, NothingIsRemovedOrWrittenThroughALinkOnTheLibrarysFixedPath)
{
    // Standard users may create folders in the all-users folder: a link
    // planted as the vendor's or the product's folder would lead an elevated
    // run's deletions and writes into someone's own files.
    for (auto* linked : { "vendor", "product" })
    {
        Installer installer ("six-rows");
        auto* row = installer.row ("ContentLibrary");
        const auto productFolder = getCommonProductFolder ("Lumetra");
        const auto link = juce::String (linked) == "vendor" ? productFolder.getParentDirectory() : productFolder;
        TempFolder outside;
        const auto elsewhere = outside / "elsewhere";
        const auto library = juce::String (linked) == "vendor" ? elsewhere / "Lumetra/Library.Lumetra" : elsewhere / "Library.Lumetra";
        makeFile (library / "song.tesk3", "a user's song");
        makeFile (library / "sub/deep.txt", "a user's notes");
        link.getParentDirectory().createDirectory();
        ASSERT_TRUE (platform::createSymbolicLink (link, elsewhere.getFullPathName(), true).wasOk()) << linked;
        choose (row, productFolder);

        ModalAnswerer answerer;
        EXPECT_TRUE (row->uninstallTarget()) << linked;
        EXPECT_TRUE (row->installTarget()) << linked;
        EXPECT_EQ (row->statusText, "not installed") << linked;
        ASSERT_EQ (answerer.seen.size(), 2u) << linked;

        for (const auto& box : answerer.seen)
        {
            EXPECT_EQ (box.title, "Error") << linked;
            EXPECT_TRUE (box.message.endsWith (" through the symbolic link " + link.getFullPathName())) << linked << ": " << box.message;
        }

        EXPECT_EQ (filesBelow (library), lines ({ "song.tesk3", "sub", "sub/deep.txt" })) << linked;
        link.deleteFile();
    }
}

TEST (Remove, TheLibraryLosesOnlyItsPatternFilesAndTheFolderOnlyWhenEmpty)
{
    Installer installer ("six-rows");
    TempFolder temp;
    auto* row = installer.row ("ContentLibrary");
    choose (row, temp.folder);
    const auto library = temp / "Library.Lumetra";

    makeFile (library / "a.tesk3");
    makeFile (library / "deep" / "b.TESK3_relocated");
    makeFile (library / "notes.txt");
    makeFile (library / "keep.dat");
    library.setReadOnly (true, true);

    EXPECT_TRUE (row->uninstallTarget());
    EXPECT_EQ (filesBelow (library), lines ({ "deep", "keep.dat" }));

    // What is kept keeps its permissions: read-only for everyone before,
    // setReadOnly (false) made it writable by everyone.
    EXPECT_EQ (modeOf (library / "keep.dat"), 0444);
    EXPECT_EQ (modeOf (library / "deep") & 0022, 0);
    EXPECT_EQ (modeOf (library) & 0022, 0);

    (library / "keep.dat").deleteFile();
    makeFile (library / "c.tesk3");
    EXPECT_TRUE (row->uninstallTarget());
    EXPECT_FALSE (library.exists());
    EXPECT_TRUE (installer.component->logView.getText().contains ("Delete Empty Folder " + library.getFullPathName() + "\n"));
}

TEST (Remove, ALinkInsideABundleOrTheLibraryIsRemovedAsALink)
{
    struct Case
    {
        const char* archive;
        const char* settingsId;
        const char* linkInside;
        const char* linkTarget; // below "outside"
    };
    const Case cases[] = {
        { "complete", "AAX_64", "Lumetra.aaxplugin/Contents/out", "" },
        { "six-rows", "ContentLibrary", "Library.Lumetra/samples.txt", "sub/deep.txt" }, // matches the pattern
        { "six-rows", "ContentLibrary", "Library.Lumetra/Samples", "" }, // kept, then removed with the empty library
    };

    for (const auto& c : cases)
    {
        Installer installer (c.archive);
        TempFolder temp;
        auto* row = installer.row (c.settingsId);
        choose (row, temp / "chosen");
        const auto outside = temp / "outside";
        makeFile (outside / "song.tesk3");
        makeFile (outside / "sub/deep.txt");
        makeFile (outside / "sub/x.bin");
        const auto link = temp / "chosen" / c.linkInside;
        makeFile (link.getParentDirectory() / "a.tesk3");
        const auto fileMode = modeOf (outside / "sub/x.bin");
        ASSERT_TRUE (outside.getChildFile (c.linkTarget).createSymbolicLink (link, true));

        ModalAnswerer answerer;
        EXPECT_TRUE (row->uninstallTarget()) << c.linkInside;
        EXPECT_TRUE (answerer.seen.empty()) << c.linkInside;
        EXPECT_FALSE (link.existsAsFile() || link.isDirectory() || platform::isLink (link)) << c.linkInside;
        EXPECT_FALSE (row->getTargetFile().exists()) << c.linkInside;
        EXPECT_EQ (filesBelow (outside), lines ({ "song.tesk3", "sub", "sub/deep.txt", "sub/x.bin" })) << c.linkInside;
        EXPECT_EQ (modeOf (outside / "sub/x.bin"), fileMode) << c.linkInside;
        EXPECT_EQ (row->statusText, "finished") << c.linkInside;
    }
}

TEST (Remove, IgnoredOrFailedDeletionsLeaveTheRowNotRemoved)
{
    // Read-only volume for the single file, an immutable pattern file for the
    // library: the user answers "Ignore", or the deletion fails silently.
    struct Case
    {
        const char* archive;
        const char* settingsId;
        const char* file;
        int questions;
    };
    const Case cases[] = {
        { "complete", "VST_64", "Lumetra.dll", 1 },
        { "complete", "AAX_64", "Lumetra.aaxplugin/Contents/x.bin", 1 },
        { "six-rows", "ContentLibrary", "Library.Lumetra/a.tesk3", 0 },
    };

    for (const auto& c : cases)
    {
        Installer installer (c.archive);
        TempFolder temp;
        auto* row = installer.row (c.settingsId);
        choose (row, temp.folder);
        makeFile (temp / c.file);
        ScopedImmutable immutable (temp / c.file);

        if (! immutable.held)
            GTEST_SKIP() << "chattr +i does not work here";

        ModalAnswerer answerer;
        answerer.answer ("An error has occurred", "Ignore");
        EXPECT_TRUE (row->uninstallTarget()) << c.file;
        EXPECT_EQ ((int) answerer.seen.size(), c.questions) << c.file;
        EXPECT_TRUE ((temp / c.file).existsAsFile()) << c.file;
        EXPECT_FALSE (row->removed) << c.file;
        EXPECT_EQ (row->statusText, "not removed") << c.file;
    }
}
