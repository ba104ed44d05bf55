#pragma once

#include <juce_core/juce_core.h>

#include <map>

namespace testing_support
{
/** What a run of an installer executable printed and returned. */
struct RunResult
{
    int exitCode = -1; // as the system passes it on: modulo 256
    int returnValue = -1; // the application's own, printed at its shutdown
    bool finished = false;
    juce::StringArray lines;

    bool saw (const juce::String& line) const { return lines.contains (line); }
    juce::String boxes() const;
};

/** `executable` started with the autopilot script and, when given, the
    archive to open and more environment variables, running beside the test. */
class RunningInstaller
{
public:
    RunningInstaller (const juce::File& executable,
                      const juce::String& script,
                      const juce::String& archive = {},
                      const std::map<juce::String, juce::String>& environment = {});

    /** Reads what it prints until it printed `line` (true) or ended; the
        time is checked between bytes, so a run that prints nothing more
        holds the test until CTest's own timeout. */
    bool waitForLine (const juce::String& line, int timeoutMs = 60000);

    /** Waits at most `timeoutMs` for its end (then kills it). */
    RunResult finish (int timeoutMs = 60000);

    /** Ends it at once, as a kill from outside does (SIGKILL). */
    void kill();

private:
    /** Adds up to `bytes` of what it prints to `output`, waiting for them;
        false once it has ended. */
    bool read (int bytes);

    juce::ChildProcess process;
    juce::String output;
    bool started = false;
};

/** Runs `executable` with the autopilot script and, when given, the archive
    to open and more environment variables; waits at most `timeoutMs`. */
RunResult runInstaller (const juce::File& executable,
                        const juce::String& script,
                        const juce::String& archive = {},
                        const std::map<juce::String, juce::String>& environment = {},
                        int timeoutMs = 60000);

juce::File autopilotExecutable();
} // namespace testing_support
