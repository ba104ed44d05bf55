// Removing rows: the limit on deleting a tree, the library's pattern, links
// and deletions that fail.

#include "platform/Platform.h"
#include "support/RowTestSupport.h"
#include "support/ScopedMount.h"

using namespace testing_support;
using namespace engine;
namespace layout = payload::layout;
using Ending = TargetFiles::Ending;

// The file is created while the volume can still be written, then the remount makes its deletion
// fail. The answer's callback makes the volume writable again, so the retry meets a fault that is
// gone and the run finishes after exactly one question.
TEST (Remove, AReadOnlyVolumeAsksAndRetryAfterTheFaultIsGoneSucceeds)
{
    TempFolder temp;
    // The volume is mounted below temp and declared after it, so it is destroyed first, while the
    // folder holding its mount point still exists.
    ScopedMount volume (temp / "ro");

    if (! volume.mounted)
        GTEST_SKIP() << "this machine allows no tmpfs mounts";

    RowFiles row ("complete", layout::vst64);
    row.choose (volume.folder);
    makeFile (volume.folder / "Lumetra.dll");
    ASSERT_TRUE (volume.remount (true));

    // The callback is what lets the retry succeed. Without it the volume would stay read-only, and
    // the same deletion would fail again with a question that has no answer prepared.
    row.questions.answer (RetryIgnoreCancel::retry, [&]
                          { volume.remount (false); });
    EXPECT_EQ (row.uninstall(), Ending::finished);
    ASSERT_EQ (row.questions.seen.size(), 1u);
    EXPECT_EQ (row.questions.seen[0].message, "Please close all running applications. Could not remove/replace the file:\n" + (volume.folder / "Lumetra.dll").getFullPathName());
    EXPECT_FALSE ((volume.folder / "Lumetra.dll").exists());
}

// Checks both sides of the limit for a bundle and for the library: 150 files still go without a
// question, while 151 are refused with one error box and stay on disk.
TEST (Remove, MoreThan150FilesAreNeverDeleted)
{
    struct Case
    {
        const char* archive;
        const layout::Row& row;
        const char* folderName;
        const char* extension;
        int files;
        bool removed;
        const char* errorNumber;
    };
    // The two kinds of row refuse with different error numbers, so a refusal that came from the
    // other row's check would fail here even though the rest of its message is the same.
    const Case cases[] = {
        { "complete", layout::aax64, "Lumetra.aaxplugin", ".bin", 150, true, "" },
        { "complete", layout::aax64, "Lumetra.aaxplugin", ".bin", 151, false, "82468" },
        { "six-rows", layout::contentLibrary, "Library.Lumetra", ".tesk3", 150, true, "" },
        { "six-rows", layout::contentLibrary, "Library.Lumetra", ".tesk3", 151, false, "57846" },
    };

    for (const auto& c : cases)
    {
        RowFiles row (c.archive, c.row);
        TempFolder temp;
        row.choose (temp.folder);
        const auto target = temp / c.folderName;
        // The files are put there by hand and nothing is installed first, so the limit is tested
        // on files that no earlier run wrote.
        makeFiles (target, c.files, c.extension);

        // A refused removal stops the run, as a cancel does.
        EXPECT_EQ (row.uninstall(), c.removed ? Ending::finished : Ending::cancelled) << c.files << c.extension;
        // The target is the bundle or library folder itself, not the folder chosen above it.
        EXPECT_EQ (target.exists(), ! c.removed) << c.files << c.extension;
        const auto titles = row.questions.describeSeen();

        if (c.removed)
        {
            EXPECT_TRUE (row.questions.seen.empty()) << titles;
            EXPECT_TRUE (temp.folder.isDirectory()); // the chosen folder stays
        }
        else
        {
            ASSERT_EQ (row.questions.seen.size(), 1u) << titles;
            EXPECT_EQ (row.questions.seen[0].title, "Internal Error");
            EXPECT_EQ (row.questions.seen[0].message, "Please contact support: Error Number: " + juce::String (c.errorNumber) + "\n" + target.getFullPathName());
            // The count holds three entries besides the files, so 151 files give 154. Finding all
            // of them shows that the refusal comes before the first deletion, not after a part of
            // the tree is gone.
            EXPECT_EQ (filesBelow (target).size(), c.files + 3);
        }
    }
}

TEST (Remove, TheArchivesOwnFilesDoNotCountTowardsTheLimit)
{
    // A library or bundle of more than 150 files installed, then updated and
    // uninstalled: the limit counts only what neither the archive nor the
    // installation's record names. Of the library, the others are the
    // user's and stay; a bundle goes whole, so more than 150 others refuse
    // its removal.
    struct Case
    {
        const layout::Row& row;
        const char* folderName;
        const char* extension;
        int others;
        const char* errorNumber; // empty: removed
    };
    const Case cases[] = {
        { layout::contentLibrary, "Library.Lumetra", ".tesk3", 151, "" }, // 200 presets of the archive's own
        { layout::aax64, "Lumetra.aaxplugin", ".bin", 150, "" }, // 167 files of the archive's own
        { layout::aax64, "Lumetra.aaxplugin", ".bin", 151, "82468" },
    };

    for (const auto& c : cases)
    {
        const auto what = juce::String (c.row.name) + " " + juce::String (c.others);
        RowFiles row ("many-files", c.row);
        TempFolder temp;
        row.choose (temp.folder);
        const auto target = temp / c.folderName;

        ASSERT_EQ (row.install().ending, Ending::finished) << what;
        ASSERT_EQ (row.install().ending, Ending::finished) << what; // the update
        EXPECT_TRUE ((target / "Bank3/p199.tesk3").existsAsFile() || (target / "Contents/Resources/r159.bin").existsAsFile()) << what;
        EXPECT_TRUE (row.questions.seen.empty()) << what << ": " << row.questions.describeSeen();

        makeFiles (target, c.others, c.extension);
        const auto removed = juce::String (c.errorNumber).isEmpty();
        EXPECT_EQ (row.uninstall(), removed ? Ending::finished : Ending::cancelled) << what;
        const auto isLibrary = juce::String (c.row.ownFilesPattern).isNotEmpty();
        EXPECT_EQ (target.exists(), isLibrary || ! removed) << what;

        if (isLibrary)
        {
            EXPECT_EQ (filesBelow (target).size(), c.others + 3) << what; // the user's, in three folders
        }
        else if (! removed)
        {
            ASSERT_FALSE (row.questions.seen.empty()) << what;
            EXPECT_EQ (row.questions.seen.back().message, "Please contact support: Error Number: " + juce::String (c.errorNumber) + "\n" + target.getFullPathName()) << what;
        }
    }
}

TEST (Remove, NothingIsRemovedOrWrittenThroughALinkOnTheLibrarysFixedPath)
{
    // Standard users may create folders in the all-users folder: a link
    // planted as the vendor's or the product's folder would lead an elevated
    // run's deletions and writes into someone's own files. The library's row
    // gives the vendor's folder as the one the program chose.
    for (auto* linked : { "vendor", "product" })
    {
        TempFolder allUsers;
        const auto vendorFolder = allUsers / "Orvane";
        const auto productFolder = vendorFolder / "Lumetra";
        RowFiles row ("six-rows", layout::contentLibrary, vendorFolder);
        const auto link = juce::String (linked) == "vendor" ? vendorFolder : productFolder;
        TempFolder outside;
        const auto elsewhere = outside / "elsewhere";
        // Both paths are where the row's one target, productFolder / "Library.Lumetra", ends up
        // once the link is followed. With the vendor's folder linked, "Lumetra" is a real folder
        // inside elsewhere; with the product's folder linked, elsewhere takes its place.
        const auto library = juce::String (linked) == "vendor" ? elsewhere / "Lumetra/Library.Lumetra" : elsewhere / "Library.Lumetra";
        makeFile (library / "song.tesk3", "a user's song");
        makeFile (library / "sub/deep.txt", "a user's notes");
        // For the product link this creates the vendor's folder as a real one, so the link is the
        // second step of the path and not the first.
        link.getParentDirectory().createDirectory();
        ASSERT_TRUE (platform::createSymbolicLink (link, elsewhere.getFullPathName(), true).wasOk()) << linked;
        row.choose (productFolder);

        // Removal and installation are each refused with a box of their own, which makes the two
        // boxes below. Both end as notDone, not as cancelled.
        EXPECT_EQ (row.uninstall(), Ending::notDone) << linked;
        EXPECT_EQ (row.install().ending, Ending::notDone) << linked;
        ASSERT_EQ (row.questions.seen.size(), 2u) << linked;

        // Only the end of the message is compared, as it must name the link itself and not the
        // target behind it.
        for (const auto& box : row.questions.seen)
        {
            EXPECT_EQ (box.title, "Error") << linked;
            EXPECT_TRUE (box.message.endsWith (" through the symbolic link " + link.getFullPathName())) << linked << ": " << box.message;
        }

        // The list is exact, so it fails on a file that the installation added as well as on one
        // that the removal took.
        EXPECT_EQ (filesBelow (library), lines ({ "song.tesk3", "sub", "sub/deep.txt" })) << linked;
        link.deleteFile();
    }
}

TEST (Remove, TheLibraryLosesOnlyItsPatternFilesAndTheFolderOnlyWhenEmpty)
{
    RowFiles row ("six-rows", layout::contentLibrary);
    TempFolder temp;
    row.choose (temp.folder);
    const auto library = temp / "Library.Lumetra";

    makeFile (library / "a.tesk3");
    makeFile (library / "deep" / "b.TESK3_relocated");
    makeFile (library / "notes.txt");
    makeFile (library / "keep.dat");
    library.setReadOnly (true, true);

    EXPECT_EQ (row.uninstall(), Ending::finished);
    EXPECT_EQ (filesBelow (library), lines ({ "deep", "keep.dat" }));

    // What is kept keeps its permissions: read-only for everyone before,
    // setReadOnly (false) made it writable by everyone.
    EXPECT_EQ (modeOf (library / "keep.dat"), 0444);
    EXPECT_EQ (modeOf (library / "deep") & 0022, 0);
    EXPECT_EQ (modeOf (library) & 0022, 0);

    // The folder goes once nothing but empty folders is left.
    (library / "keep.dat").deleteFile();
    EXPECT_EQ (row.uninstall(), Ending::finished);
    EXPECT_FALSE (library.exists());
    EXPECT_TRUE (row.questions.status.contains ("Delete Empty Folder " + library.getFullPathName()));
}

TEST (Remove, ALinkInsideABundleOrTheLibraryIsRemovedAsALink)
{
    struct Case
    {
        const char* archive;
        const layout::Row& row;
        const char* linkInside;
        const char* linkTarget; // below "outside"
    };
    const Case cases[] = {
        { "complete", layout::aax64, "Lumetra.aaxplugin/Contents/out", "" },
        { "six-rows", layout::contentLibrary, "Library.Lumetra/samples.txt", "sub/deep.txt" }, // matches the pattern
        { "six-rows", layout::contentLibrary, "Library.Lumetra/Samples", "" }, // kept, then removed with the empty library
    };

    for (const auto& c : cases)
    {
        RowFiles row (c.archive, c.row);
        TempFolder temp;
        // The chosen folder and "outside" are siblings below temp, so each link leads out of
        // everything that the row may touch.
        row.choose (temp / "chosen");
        const auto outside = temp / "outside";
        makeFile (outside / "song.tesk3");
        makeFile (outside / "sub/deep.txt");
        makeFile (outside / "sub/x.bin");
        const auto link = temp / "chosen" / c.linkInside;
        // Besides giving the row a file to remove, this creates the folder that the link is placed
        // in, so it has to come before the link.
        makeFile (link.getParentDirectory() / "a.tesk3");
        // The mode is kept for comparison because a permission change that followed the link would
        // alter x.bin without deleting anything, and the list of files would not show it.
        const auto fileMode = modeOf (outside / "sub/x.bin");
        ASSERT_TRUE (outside.getChildFile (c.linkTarget).createSymbolicLink (link, true));

        EXPECT_EQ (row.uninstall(), Ending::finished) << c.linkInside;
        EXPECT_TRUE (row.questions.seen.empty()) << c.linkInside;
        // existsAsFile and isDirectory follow a link, so both are false for one whose target is
        // gone. isLink covers that case by looking at the link itself.
        EXPECT_FALSE (link.existsAsFile() || link.isDirectory() || platform::isLink (link)) << c.linkInside;
        EXPECT_FALSE (row.target().exists()) << c.linkInside;
        EXPECT_EQ (filesBelow (outside), lines ({ "song.tesk3", "sub", "sub/deep.txt", "sub/x.bin" })) << c.linkInside;
        EXPECT_EQ (modeOf (outside / "sub/x.bin"), fileMode) << c.linkInside;
    }
}

TEST (Remove, IgnoredOrFailedDeletionsLeaveTheRowNotRemoved)
{
    // Read-only volume for the single file, an immutable pattern file for the
    // library: the user answers "Ignore", or the deletion fails silently.
    struct Case
    {
        const char* archive;
        const layout::Row& row;
        const char* file;
        int questions;
    };
    // The single file and the bundle ask once about the file that cannot be deleted. The library
    // asks nothing, yet its row must still end as not done.
    const Case cases[] = {
        { "complete", layout::vst64, "Lumetra.dll", 1 },
        { "complete", layout::aax64, "Lumetra.aaxplugin/Contents/x.bin", 1 },
        { "six-rows", layout::contentLibrary, "Library.Lumetra/a.tesk3", 0 },
    };

    for (const auto& c : cases)
    {
        RowFiles row (c.archive, c.row);
        TempFolder temp;
        row.choose (temp.folder);
        makeFile (temp / c.file);
        // The file must exist before it can be made immutable. The object is declared after temp,
        // so it is destroyed before the folder is.
        ScopedImmutable immutable (temp / c.file);

        // Changing this attribute needs privileges and a file system that supports it. The skip
        // leaves the whole test, not just this case.
        if (! immutable.held)
            GTEST_SKIP() << "chattr +i does not work here";

        row.questions.answer (RetryIgnoreCancel::ignore);
        EXPECT_EQ (row.uninstall(), Ending::notDone) << c.file;
        EXPECT_EQ ((int) row.questions.seen.size(), c.questions) << c.file;
        EXPECT_TRUE ((temp / c.file).existsAsFile()) << c.file;
    }
}
