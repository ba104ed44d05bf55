// The whole program, started as a process: return codes and message boxes.

#include "support/RunInstaller.h"

#include <gtest/gtest.h>

using namespace testing_support;

TEST (Executable, MissingMetadataShowsItsBoxAndEndsWithItsCode)
{
    struct Case
    {
        const char* archive;
        const char* message;
        int code;
    };
    const Case cases[] = {
        { "missing-productName", "missing productName", 2000 },
        { "missing-productNameAdd", "missing productNameAdd", 2001 },
        { "missing-version", "missing version", 2002 },
        { "missing-license", "missing licenseTxt", 2003 },
        { "missing-logo", "missing logo", 2004 },
    };

    for (const auto& c : cases)
    {
        auto run = runInstaller (autopilotExecutable(), "box:Something went wrong=OK", c.archive);
        ASSERT_TRUE (run.finished) << c.archive;
        EXPECT_EQ (run.returnValue, c.code) << c.archive;
        EXPECT_EQ (run.exitCode, c.code % 256) << c.archive;
        EXPECT_EQ (run.boxes(), juce::String ("Something went wrong|") + c.message) << c.archive;
    }
}

TEST (Executable, AfterTheFirstQuitRequestLaterBoxesCloseByThemselves)
{
    // The first box waits for its answer; the second has no answer and must
    // close by itself, or the run would not finish. The last code set wins.
    auto run = runInstaller (autopilotExecutable(), "box:Something went wrong=OK", "missing-name-and-logo");
    ASSERT_TRUE (run.finished);
    EXPECT_EQ (run.returnValue, 2004);
    EXPECT_TRUE (run.boxes().startsWith ("Something went wrong|missing productName"));
}

TEST (Executable, AnArchiveThatCannotBeReadAsAWholeShowsOneBoxAndEndsWith2005)
{
    // Nothing is read from it, rather than garbage, and no box follows for
    // the texts it seems to lack.
    for (auto* archive : { "not-a-zip", "stub-in-front", "directory-offset-4-high", "damaged-cut-short", "damaged-garbage-after", "damaged-two-archives", "damaged-overlapping", "damaged-bzip2-entry", "damaged-encrypted-entry" })
    {
        auto run = runInstaller (autopilotExecutable(), "box:Damaged installer=OK", archive);
        ASSERT_TRUE (run.finished) << archive;
        EXPECT_EQ (run.returnValue, 2005) << archive;
        EXPECT_EQ (run.exitCode, 2005 % 256) << archive;
        EXPECT_EQ (run.boxes(), "Damaged installer|This installer's data is damaged. Please download the installer again.") << archive;
    }
}

TEST (Executable, CancelOrClosingTheWindowEndsWithZero)
{
    for (auto* script : { "click:Cancel", "close", "click:I Agree;ready;click:Cancel", "click:I Agree;ready;close" })
    {
        auto run = runInstaller (autopilotExecutable(), script);
        ASSERT_TRUE (run.finished) << script;
        EXPECT_EQ (run.returnValue, 0) << script;
        EXPECT_EQ (run.exitCode, 0) << script;
        EXPECT_EQ (run.boxes(), "") << script;
    }
}

TEST (Executable, WithoutADisplayTheShippedProgramSaysSoAndEndsWith4000)
{
    juce::ChildProcess process;
    ASSERT_TRUE (process.start (juce::StringArray { "env", "-u", "DISPLAY", KESTRUNE_EXE }, juce::ChildProcess::wantStdErr));
    const auto errors = process.readAllProcessOutput();
    ASSERT_TRUE (process.waitForProcessToFinish (30000));
    EXPECT_EQ (errors, juce::String ("Kestrune needs a display to show its window.\n"));
    EXPECT_EQ (process.getExitCode(), 4000u % 256u); // POSIX passes the low 8 bits on
}

TEST (Executable, ARowWhoseFilesAreMissingEndsWith3000)
{
    auto run = runInstaller (autopilotExecutable(), "box:Internal Error=OK;click:I Agree", "missing-vst64");
    ASSERT_TRUE (run.finished);
    EXPECT_EQ (run.returnValue, 3000);

    juce::String expected ("Internal Error|Please contact support:\n\npath not found:\nVST 64bit/Lumetra.dll\n\nzip content:\n");
    expected << "VST 64bit/Lumetra.dll/inner.bin\nVST 32bit/Lumetra.dll\n";
    EXPECT_TRUE (run.boxes().startsWith (expected.replace ("\n", "\\n"))) << run.boxes();
    EXPECT_TRUE (run.boxes().contains ("metaData/logo.svg\\n"));
}
