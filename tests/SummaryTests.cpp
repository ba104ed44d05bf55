/*
 * Checks the wording of the installer's summary: sizes, the space needed on each volume and the
 * lists of folders and files. The plain tests compare whole strings, so punctuation and line ends
 * count too. The tests on CommaLocale build a locale with a decimal comma and offer it through the
 * environment, then check that reports and numbers are not affected by it. The process locale and
 * the environment are shared by the whole test program, so the fixture has to undo its changes
 * after each test.
 */
#include "setuplog/SystemReport.h"
#include "wizard/SummaryText.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>

using namespace engine;
using namespace setuplog;
using namespace wizard;

TEST (Summary, Megabytes)
{
    // The unit changes at 1000, not 1024, and gigabytes are rounded to two decimals: 1999 gives
    // 2.00.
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
    // Needed bytes are rounded up, so 1500000 reads 2 MB and a single byte reads 1 MB. Needing
    // exactly what is free, 5000000 of 5000000, is enough, while 6000000 of 5000000 warns. In the
    // last case F, C, D come out as C, D, F, and the short volumes set the flag although D has
    // room.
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
        // Starts as the opposite of the expected value, so the test fails if getSpaceText leaves
        // it untouched.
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
    // Each list that has entries gets its heading, one line an entry and a blank line. An empty
    // list leaves no heading behind, as the next check shows.
    EXPECT_EQ (getInstallSummary ({ "/d" }, { "/d/f", "/d/g" }, { "/e/h" }),
               "The following directories will be created:\n/d\n\n"
               "The following files will be created:\n/d/f\n/d/g\n\n"
               "The following files will be replaced:\n/e/h\n\n");
    EXPECT_EQ (getInstallSummary ({}, {}, { "/e/h" }), "The following files will be replaced:\n/e/h\n\n");
}

namespace
{
// A user's locale with a decimal comma, made for the test: glibc looks in
// LOCPATH at every setlocale, so nothing is installed into the system.
class CommaLocale : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The temporary path is used as a folder, into which localedef writes the compiled locale.
        ASSERT_TRUE (folder.getFile().createDirectory());
        juce::ChildProcess localedef;
        const auto made = folder.getFile().getChildFile ("de_DE.UTF-8").getFullPathName();
        ASSERT_TRUE (localedef.start (juce::StringArray { "localedef", "-i", "de_DE", "-f", "UTF-8", made }));
        // Reads until the process has finished, so the exit code asked for next is final.
        const auto output = localedef.readAllProcessOutput();
        ASSERT_EQ (localedef.getExitCode(), 0u) << output;

        setenv ("LOCPATH", folder.getFile().getFullPathName().toRawUTF8(), 1);
        setenv ("LC_ALL", "de_DE.UTF-8", 1);
        // An empty name makes setlocale take the locale from the environment set above. If it did
        // not load, or had no comma, the tests would pass without proving anything.
        ASSERT_NE (std::setlocale (LC_ALL, ""), nullptr) << "the locale made in " << made << " does not load";
        ASSERT_STREQ (std::localeconv()->decimal_point, ",");
        // Back to the starting locale. The environment keeps naming the comma locale, so code that
        // asks for the user's locale will get it.
        std::setlocale (LC_ALL, before.c_str());
    }

    // Runs even when an assertion in SetUp failed, so a half-made setup is cleared as well.
    void TearDown() override
    {
        std::setlocale (LC_ALL, before.c_str());
        unsetenv ("LC_ALL");
        unsetenv ("LOCPATH");
        folder.getFile().deleteRecursively();
    }

    // A null name asks for the current locale without changing it. The answer is copied, because a
    // later setlocale may overwrite the buffer it points to.
    const std::string before { std::setlocale (LC_ALL, nullptr) };
    juce::TemporaryFile folder;
};
} // namespace

// The setup log's system report asks for the user's language and region,
// which on Linux switches the process to the user's locale for a moment: it
// must be switched back, or every number after it takes a comma.
TEST_F (CommaLocale, TheSystemReportLeavesTheProcessLocaleAsItWas)
{
    ASSERT_TRUE (getSystemReport ("\n").isNotEmpty());
    // Compares the locale's name as well as a formatted number, so a switch that does not show in
    // the number is noticed too.
    EXPECT_EQ (std::string (std::setlocale (LC_ALL, nullptr)), before);
    EXPECT_EQ (formatMegabytes (1500), "1.50 GB");
}

// Whatever locale the process has, the summary's numbers have a point.
TEST_F (CommaLocale, NumbersKeepTheirPointInTheUsersLocale)
{
    // This time the process itself is left in the comma locale while the numbers are made.
    // TearDown switches it back.
    ASSERT_NE (std::setlocale (LC_ALL, ""), nullptr);

    EXPECT_EQ (formatMegabytes (1500), "1.50 GB");
    EXPECT_EQ (juce::String (0.25), "0.25");
    EXPECT_EQ (juce::String (1234.5, 3), "1234.500");
    EXPECT_EQ (juce::String (1.5e-7, 2, true), "1.50e-07");
}
