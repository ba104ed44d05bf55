/*
 * Starts an installer executable as a child process, steers it through environment variables and
 * turns what it prints into a RunResult. The constructor sets the variables and starts the child;
 * waitForLine() and finish() then both draw on it through read(). They share `output`, so the
 * result of finish() also holds the lines that waitForLine() has already read. runInstaller() is
 * the same path in one call, for tests that needn't act during the run.
 */
#include "support/RunInstaller.h"

#include <cstdlib>

namespace testing_support
{
juce::String RunResult::boxes() const
{
    juce::StringArray result;

    for (auto& line : lines)
        if (line.startsWith ("BOX "))
            result.add (line.substring (4));

    return result.joinIntoString ("\n");
}

juce::File autopilotExecutable()
{
    return juce::File (KESTRUNE_AUTOPILOT_EXE);
}

RunningInstaller::RunningInstaller (const juce::File& executable,
                                    const juce::String& script,
                                    const juce::String& archive,
                                    const std::map<juce::String, juce::String>& environment)
{
    // The child inherits this process's environment.
    struct ScopedEnvironment
    {
        explicit ScopedEnvironment (const std::map<juce::String, juce::String>& values)
        {
            for (auto& [name, value] : values)
            {
                const char* old = ::getenv (name.toRawUTF8());
                // Copied at once, as the setenv below may invalidate the pointer. `existed` tells
                // a variable that was empty from one that was not set.
                saved.push_back ({ name, old != nullptr ? juce::String (old) : juce::String(), old != nullptr });
                ::setenv (name.toRawUTF8(), value.toRawUTF8(), 1);
            }
        }

        // Runs when the constructor ends, after the child has started with its own copy of the
        // values.
        ~ScopedEnvironment()
        {
            for (auto& s : saved)
            {
                if (s.existed)
                    ::setenv (s.name.toRawUTF8(), s.value.toRawUTF8(), 1);
                else
                    ::unsetenv (s.name.toRawUTF8());
            }
        }

        struct Saved
        {
            juce::String name, value;
            bool existed;
        };
        std::vector<Saved> saved;
    } scoped (environment);

    ::setenv ("KESTRUNE_AUTOPILOT", script.toRawUTF8(), 1);

    // Without an archive the variable is removed, or the child would inherit the one an earlier
    // run left set.
    if (archive.isNotEmpty())
        ::setenv ("KESTRUNE_TEST_ARCHIVE", juce::File (KESTRUNE_TEST_ARCHIVES).getChildFile (archive + ".zip").getFullPathName().toRawUTF8(), 1);
    else
        ::unsetenv ("KESTRUNE_TEST_ARCHIVE");

    started = process.start (executable.getFullPathName(), juce::ChildProcess::wantStdOut);
}

// Reports the end only when nothing came and the process has gone, so output still in the pipe
// after its exit is read first.
bool RunningInstaller::read (int bytes)
{
    char buffer[4096];
    const auto n = process.readProcessOutput (buffer, juce::jmin (bytes, (int) sizeof (buffer)));

    if (n > 0)
        output += juce::String::fromUTF8 (buffer, n);
    else if (! process.isRunning())
        return false;
    else
        juce::Thread::sleep (10);

    return true;
}

bool RunningInstaller::waitForLine (const juce::String& line, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (started && juce::Time::getMillisecondCounter() < end)
    {
        // Searches everything read so far, so a line printed before this call counts too.
        if (juce::StringArray::fromLines (output).contains (line))
            return true;

        // A byte at a time: a read waits until it has all it asked for.
        if (! read (1))
            return juce::StringArray::fromLines (output).contains (line);
    }

    return false;
}

RunResult RunningInstaller::finish (int timeoutMs)
{
    RunResult result;

    if (! started)
        return result;

    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (read (4096))
    {
        if (juce::Time::getMillisecondCounter() > end)
        {
            // A run that timed out keeps `finished` false and both codes at -1, but still hands
            // over the lines printed until then.
            process.kill();
            result.lines.addLines (output);
            return result;
        }
    }

    result.finished = true;
    result.exitCode = (int) process.getExitCode();
    result.lines.addLines (output);
    result.lines.removeEmptyStrings();

    // The printed code is the full one: a return value of 256 reaches exitCode as 0, but
    // returnValue as 256. It stays -1 if the run ended without that line.
    for (auto& line : result.lines)
        if (line.startsWith ("SHUTDOWN "))
            result.returnValue = line.substring (9).getIntValue();

    return result;
}

void RunningInstaller::kill()
{
    process.kill();
    // Waits up to ten seconds, so that the test doesn't go on while the process is still ending.
    process.waitForProcessToFinish (10000);
}

RunResult runInstaller (const juce::File& executable,
                        const juce::String& script,
                        const juce::String& archive,
                        const std::map<juce::String, juce::String>& environment,
                        int timeoutMs)
{
    return RunningInstaller (executable, script, archive, environment).finish (timeoutMs);
}
} // namespace testing_support
