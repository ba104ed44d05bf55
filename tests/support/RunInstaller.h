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

/** Runs `executable` with the autopilot script and, when given, the archive
    to open and more environment variables; waits at most `timeoutMs`. */
RunResult runInstaller (const juce::File& executable,
                        const juce::String& script,
                        const juce::String& archive = {},
                        const std::map<juce::String, juce::String>& environment = {},
                        int timeoutMs = 60000);

juce::File autopilotExecutable();
} // namespace testing_support
