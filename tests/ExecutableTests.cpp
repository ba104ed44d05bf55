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
    // Without DISPLAY, JUCE itself would open :0: alone, and where a server
    // answers there (an Xvfb of the test's own, at :0 in a mount and network
    // namespace of its own, so that no other display is touched or seen).
    juce::ChildProcess probe;
    const auto namespaces = probe.start ("unshare -m -n true") && probe.waitForProcessToFinish (10000) && probe.getExitCode() == 0;

    struct Case
    {
        const char* what;
        bool inNamespace;
        const char* script; // $0 is the program
    };
    const Case cases[] = {
        { "no display at all", false, "exec env -u DISPLAY \"$0\"" },
        { "a server answering at :0", true, "mkdir -p /tmp/.X11-unix && mount -t tmpfs tmpfs /tmp/.X11-unix || exit 99; "
                                            "Xvfb :0 -nolock -nolisten tcp >/dev/null 2>&1 & server=$!; "
                                            "for i in $(seq 100); do [ -S /tmp/.X11-unix/X0 ] && break; sleep 0.1; done; "
                                            "env -u DISPLAY timeout 20 \"$0\"; status=$?; kill $server; exit $status" },
    };

    for (const auto& c : cases)
    {
        if (c.inNamespace && ! namespaces)
            GTEST_SKIP() << "this machine allows no namespaces (unshare -m -n): " << c.what << " is not tried";

        juce::StringArray command;

        if (c.inNamespace)
            command.addArray ({ "unshare", "-m", "-n" });

        command.addArray ({ "sh", "-c", c.script, KESTRUNE_EXE });
        juce::ChildProcess process;
        ASSERT_TRUE (process.start (command, juce::ChildProcess::wantStdErr)) << c.what;
        const auto errors = process.readAllProcessOutput();
        ASSERT_TRUE (process.waitForProcessToFinish (30000)) << c.what;
        EXPECT_EQ (errors, juce::String ("Kestrune needs a display to show its window.\n")) << c.what;
        EXPECT_EQ (process.getExitCode(), 4000u % 256u) << c.what; // POSIX passes the low 8 bits on
    }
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
