// The plan of a row: what installing or removing it creates, replaces and
// needs on its volume, against real folders.

#include "platform/Platform.h"
#include "settings/KestruneProperties.h"
#include "support/RowTestSupport.h"
#include "support/ScopedMount.h"
#include "targets/PluginLocationInstaller.h"
#include "wizard/ProgressComponent.h"

#include <cstdlib>
#include <set>

using namespace testing_support;

TEST (Plan, ListsAndSpacePerVolume)
{
    Installer installer ("complete");
    TempFolder temp;
    auto& c = *installer.component;

    for (auto* row : c.targets)
        choose (row, temp / "missing");

    makeFile (temp / "existing" / "Lumetra.vst3", juce::String::repeatedString ("x", 5000)); // written beside: no bytes freed
    choose (installer.row ("VST3_64"), temp / "existing");
    installer.row ("VST_32")->enableToggle.setToggleState (false, juce::dontSendNotification);

    SpaceByDrive drives;
    juce::StringArray directories, newFiles, existingFiles;
    c.collectInstallPlan (drives, directories, newFiles, existingFiles, true);

    const auto missing = (temp / "missing").getFullPathName();
    EXPECT_EQ (directories, lines ({ missing, missing, missing }));
    EXPECT_EQ (newFiles, lines ({ missing + "/Lumetra.dll", missing + "/Lumetra.vst3", missing + "/Lumetra.aaxplugin" }));
    EXPECT_EQ (existingFiles, lines ({ (temp / "existing" / "Lumetra.vst3").getFullPathName() }));

    ASSERT_EQ (drives.size(), 1u); // one volume, measured once
    const auto& space = drives.begin()->second;
    const auto expected = installer.row ("VST_64")->getInstallSize() + installer.row ("VST3_32")->getInstallSize()
                          + installer.row ("VST3_64")->getInstallSize() + installer.row ("AAX_64")->getInstallSize();
    EXPECT_EQ (space.requiredBytes, expected);
    EXPECT_EQ (installer.row ("AAX_64")->getInstallSize(), 500 + 600 + 19 + 4);
    EXPECT_GE (space.freeBytes, 0);

    // A survey fills the same lists and measures nothing.
    SpaceByDrive survey;
    juce::StringArray d2, n2, e2;
    c.collectInstallPlan (survey, d2, n2, e2, false);
    EXPECT_EQ (d2, directories);
    EXPECT_EQ (n2, newFiles);
    EXPECT_EQ (e2, existingFiles);
    EXPECT_EQ (survey.begin()->second.requiredBytes, 0);
    EXPECT_EQ (survey.begin()->second.freeBytes, -1);
    EXPECT_FALSE (c.progress->isVisible());
}

TEST (Plan, FreeSpaceIsMeasuredBelowADeepNewFolderTree)
{
    Installer installer ("complete");
    TempFolder temp;
    auto* row = installer.row ("VST3_64");
    choose (row, temp / "a/b/c/d/e/f/g/h");

    SpaceByDrive drives;
    juce::StringArray directories, newFiles, existingFiles;
    row->addToInstallPlan (directories, newFiles, existingFiles, true, drives);
    ASSERT_EQ (drives.size(), 1u);
    EXPECT_GT (drives.begin()->second.freeBytes, 0);
}

TEST (Plan, AnExistingBundleCountsWhatItHoldsInEverySubFolder)
{
    Installer installer ("complete");
    TempFolder temp;
    auto* aax = installer.row ("AAX_64");
    choose (aax, temp.folder);
    makeFile (temp / "Lumetra.aaxplugin" / "a" / "b" / "old.bin", juce::String::repeatedString ("y", 300));
    makeFile (temp / "Lumetra.aaxplugin" / "old2.bin", juce::String::repeatedString ("y", 200));

    SpaceByDrive drives;
    juce::StringArray directories, newFiles, existingFiles;
    aax->addToInstallPlan (directories, newFiles, existingFiles, true, drives);
    EXPECT_TRUE (directories.isEmpty());
    EXPECT_EQ (existingFiles.size(), 1);
    EXPECT_EQ (drives.begin()->second.requiredBytes, aax->getInstallSize() - 500);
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
            Installer installer ("huge-recorded-sizes");
            auto& c = *installer.component;
            const auto read = c.archive->streamEntry ("VST3 64bit/Lumetra.vst3", nullptr);
            // The plan takes the sizes that the archive records; the write
            // then finds the entries short.
            constexpr juce::int64 recorded = 0xFFFFFFFF;
            const auto ok = c.version == "1.6.049" && c.logo != nullptr
                            && installer.row ("VST_64")->getInstallSize() == recorded
                            && installer.row ("VST3_64")->getInstallSize() == recorded
                            && installer.row ("AAX_64")->getInstallSize() == 500 + recorded + 19 + 4
                            && read.getErrorMessage() == "incomplete entry VST3 64bit/Lumetra.vst3";
            std::_Exit (ok ? 0 : 1);
        },
        ::testing::ExitedWithCode (0),
        "");
}
