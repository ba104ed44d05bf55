#include "wizard/SummaryText.h"

#include <gtest/gtest.h>

using namespace engine;
using namespace wizard;

TEST (Summary, Megabytes)
{
    const std::pair<juce::int64, const char*> cases[] = {
        { 0, "0 MB" }, { 2, "2 MB" }, { 999, "999 MB" }, { 1000, "1.00 GB" }, { 1500, "1.50 GB" }, { 1999, "2.00 GB" }, { -12, "-12 MB" }
    };

    for (auto [megabytes, text] : cases)
        EXPECT_EQ (formatMegabytes (megabytes), text) << megabytes;
}

TEST (Summary, SpaceLinesRoundUpAndWarnPerVolume)
{
    struct Case
    {
        SpaceByDrive drives;
        const char* text;
        bool notEnough;
    };
    const Case cases[] = {
        { { { "C:\\ System", { 1500000, 999000000 } } },
          "Required additional space on 'C:\\ System': 2 MB   Free space on disk: 999 MB\n",
          false },
        { { { "C:\\ ", { 1, 1000000000 } } }, "Required additional space on 'C:\\ ': 1 MB   Free space on disk: 1.00 GB\n", false },
        { { { "C:\\ ", { 1, 999999999 } } }, "Required additional space on 'C:\\ ': 1 MB   Free space on disk: 1.00 GB\n", false },
        { { { "D:\\ Data", { -1000000, 0 } } }, "Required additional space on 'D:\\ Data': 0 MB   Free space on disk: 0 MB\n", false },
        { { { "D:\\ Data", { -2500000, 5000000 } } }, "Freed hard disk space on 'D:\\ Data': -1 MB\n", false },
        { { { "E:\\ ", { 5000000, 5000000 } } }, "Required additional space on 'E:\\ ': 5 MB   Free space on disk: 5 MB\n", false },
        { { { "E:\\ ", { 6000000, 5000000 } } }, "Warning!:Required additional space on 'E:\\ ': 6 MB   Free space on disk: 5 MB\n", true },
        { { { "F:\\ B", { 3000000, 0 } }, { "C:\\ A", { 2000000, 1000000 } }, { "D:\\ ok", { 1, 1000000 } } },
          "Warning!:Required additional space on 'C:\\ A': 2 MB   Free space on disk: 1 MB\n"
          "Required additional space on 'D:\\ ok': 1 MB   Free space on disk: 1 MB\n"
          "Warning!:Required additional space on 'F:\\ B': 3 MB   Free space on disk: 0 MB\n",
          true },
    };

    for (const auto& c : cases)
    {
        bool notEnough = ! c.notEnough;
        EXPECT_EQ (getSpaceText (c.drives, notEnough), c.text);
        EXPECT_EQ (notEnough, c.notEnough) << c.text;
    }
}

TEST (Summary, ListsOnlyWhatIsThere)
{
    EXPECT_EQ (joinLines ({}), "");
    EXPECT_EQ (joinLines ({ "a" }), "a\n");
    EXPECT_EQ (getInstallSummary ({}, {}, {}), "");
    EXPECT_EQ (getInstallSummary ({ "/d" }, { "/d/f", "/d/g" }, { "/e/h" }),
               "The following directories will be created:\n/d\n\n"
               "The following files will be created:\n/d/f\n/d/g\n\n"
               "The following files will be replaced:\n/e/h\n\n");
    EXPECT_EQ (getInstallSummary ({}, {}, { "/e/h" }), "The following files will be replaced:\n/e/h\n\n");
}
