// The plan of a row: what installing or removing it creates, replaces and
// needs on its volume, against real folders.

#include "engine/PlanTotals.h"
#include "support/RowTestSupport.h"
#include "support/ScopedMount.h"

#include <cstdlib>

using namespace testing_support;
using namespace engine;
namespace layout = payload::layout;
using Ending = TargetFiles::Ending;

TEST (Plan, TheShareSaysWhatIsCreatedReplacedAndNeeded)
{
    using Purpose = TargetFiles::Purpose;
    TempFolder temp;
    makeFile (temp / "existing" / "Lumetra.vst3", juce::String::repeatedString ("x", 5000));
    constexpr juce::int64 vst3Size = 1400;

    struct Case
    {
        const char* folder;
        Purpose purpose;
        bool createsFolder, replaces;
        juce::int64 installSize, requiredBytes;
    };
    const Case cases[] = {
        { "missing", Purpose::install, true, false, vst3Size, vst3Size },
        // Written beside the earlier file before that goes: no bytes freed.
        { "existing", Purpose::install, false, true, vst3Size, vst3Size },
        // A survey fills the lists and measures nothing.
        { "missing", Purpose::survey, true, false, 0, 0 },
        { "existing", Purpose::survey, false, true, 0, 0 },
    };

    for (const auto& c : cases)
    {
        RowFiles row ("complete", layout::vst3_64);
        row.choose (temp / c.folder);
        const auto share = row.files->getPlanShare (row.plan, c.purpose);
        EXPECT_TRUE (share.included) << c.folder;
        EXPECT_EQ (share.target, temp / c.folder / "Lumetra.vst3");
        EXPECT_EQ (share.createsFolder, c.createsFolder) << c.folder;
        EXPECT_EQ (share.replaces, c.replaces) << c.folder;
        EXPECT_EQ (share.installSize, c.installSize) << c.folder;
        EXPECT_EQ (share.requiredBytes, c.requiredBytes) << c.folder;
    }

    // An unticked row takes no part, whatever its folder holds.
    RowFiles unticked ("complete", layout::vst3_64);
    unticked.plan = { false, temp / "existing" };
    EXPECT_FALSE (unticked.files->getPlanShare (unticked.plan, Purpose::install).included);
}

TEST (Plan, AnUpdateCountsAsFreedOnlyWhatItReplacesOrDeletes)
{
    // A bundle is written beside the earlier one before that goes: the
    // volume holds both at the peak.
    {
        RowFiles aax ("complete", layout::aax64);
        TempFolder temp;
        aax.choose (temp.folder);
        makeFile (temp / "Lumetra.aaxplugin" / "a" / "b" / "old.bin", juce::String::repeatedString ("y", 300));

        const auto share = aax.files->getPlanShare (aax.plan, TargetFiles::Purpose::install);
        EXPECT_FALSE (share.createsFolder);
        EXPECT_TRUE (share.replaces);
        EXPECT_EQ (share.installSize, 500 + 600 + 19 + 4);
        EXPECT_EQ (share.requiredBytes, share.installSize);
    }

    // The library is updated where it lies, the earlier version's files
    // deleted once the new ones are in place: only what is written over is
    // freed, and the user's own files, which stay, are not.
    RowFiles v1 ("library-v1", layout::contentLibrary);
    TempFolder temp;
    v1.choose (temp.folder);
    ASSERT_EQ (v1.install().ending, Ending::finished);
    const auto library = temp / "Library.Lumetra";
    makeFile (library / "My Presets" / "Mine.tesk3", juce::String::repeatedString ("m", 4000));
    makeFile (library / "My Samples" / "take.wav", juce::String::repeatedString ("w", 9000));

    RowFiles v2 ("library-v2", layout::contentLibrary);
    v2.choose (temp.folder);
    const auto share = v2.files->getPlanShare (v2.plan, TargetFiles::Purpose::install);
    EXPECT_TRUE (share.replaces);
    EXPECT_EQ (share.requiredBytes, v2.files->getInstallSize() - (library / "readme.txt").getSize()); // the one file of the same name
}

TEST (Plan, TheTotalsListTheSharesInRowOrderAndSumThemPerVolume)
{
    using Purpose = TargetFiles::Purpose;
    TempFolder temp;
    ScopedMount volume (temp / "small", 16384);

    if (! volume.mounted)
        GTEST_SKIP() << "no tmpfs mount here";

    makeFile (temp / "existing" / "Lumetra.vst3", juce::String::repeatedString ("x", 5000));

    struct Share
    {
        TargetFiles::Plan plan;
        TargetFiles::PlanShare share;
    };
    const auto at = [] (const juce::File& folder, bool createsFolder, bool replaces, juce::int64 requiredBytes)
    { return Share { { true, folder }, { true, folder / "Lumetra.x", createsFolder, replaces, requiredBytes, requiredBytes } }; };
    const Share shares[] = {
        at (temp / "missing", true, false, 1000),
        at (temp / "existing", false, true, 2000),
        { { false, temp / "unticked" }, {} },
        at (volume.folder / "new", true, false, 300),
        at (temp / "freed", true, false, -500), // more replaced than written
    };

    for (const auto purpose : { Purpose::install, Purpose::survey })
    {
        PlanTotals totals (purpose);

        for (const auto& s : shares)
            totals.add (s.plan, s.share);

        EXPECT_EQ (totals.directories, lines ({ (temp / "missing").getFullPathName(), (volume.folder / "new").getFullPathName(), (temp / "freed").getFullPathName() }));
        EXPECT_EQ (totals.newFiles, lines ({ (temp / "missing/Lumetra.x").getFullPathName(), (volume.folder / "new/Lumetra.x").getFullPathName(), (temp / "freed/Lumetra.x").getFullPathName() }));
        EXPECT_EQ (totals.existingFiles, lines ({ (temp / "existing/Lumetra.x").getFullPathName() }));

        const auto& outside = totals.spaceByDrive.at (getDriveKey (temp.folder));
        const auto& small = totals.spaceByDrive.at (getDriveKey (volume.folder));
        ASSERT_EQ (totals.spaceByDrive.size(), 2u);

        if (purpose == Purpose::survey)
        {
            // Listed, not measured.
            EXPECT_EQ (outside.requiredBytes, 0);
            EXPECT_EQ (small.requiredBytes, 0);
            EXPECT_EQ (small.freeBytes, DriveSpace::notMeasured);
            continue;
        }

        EXPECT_EQ (outside.requiredBytes, 1000 + 2000 - 500);
        EXPECT_EQ (small.requiredBytes, 300);
        EXPECT_GT (small.freeBytes, 0);
        EXPECT_LT (small.freeBytes, 16384 * 1024 - spaceReserveBytes + 1);
    }
}

TEST (Plan, FreeSpaceIsMeasuredBelowADeepNewFolderTree)
{
    // JUCE's own query gives up five levels above an existing folder.
    TempFolder temp;
    EXPECT_GT (getFreeBytesFor (temp / "a/b/c/d/e/f/g/h/Lumetra.vst3"), 0);
}

TEST (Plan, EntriesThatRecordFourGigabytesAreReadWithinA32BitAddressSpace)
{
    // Each whole read of an entry allocated its recorded size up front: for
    // an entry recording 4 GB over a few bytes, std::bad_alloc and the end of
    // the 32-bit installer, at start-up (metadata, logo), in the plan or while
    // writing. A child process with little address space stands in for it.
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    EXPECT_EXIT (
        {
            limitAddressSpace();
            RowFiles vst ("huge-recorded-sizes", layout::vst64);
            RowFiles vst3 ("huge-recorded-sizes", layout::vst3_64);
            RowFiles aax ("huge-recorded-sizes", layout::aax64);
            juce::MemoryBlock logo;
            const auto read = vst3.archive.streamEntry ("VST3 64bit/Lumetra.vst3", nullptr);
            // The plan takes the sizes that the archive records; the write
            // then finds the entries short.
            constexpr juce::int64 recorded = 0xFFFFFFFE;
            const auto ok = vst.archive.readText (layout::version.path) == "1.6.049"
                            && vst.archive.readBytes (layout::logo.path, logo) && ! logo.isEmpty()
                            && vst.files->getInstallSize() == recorded
                            && vst3.files->getInstallSize() == recorded
                            && aax.files->getInstallSize() == 500 + recorded + 19 + 4
                            && read.getErrorMessage() == "incomplete entry VST3 64bit/Lumetra.vst3";
            std::_Exit (ok ? 0 : 1);
        },
        ::testing::ExitedWithCode (0),
        "");
}
