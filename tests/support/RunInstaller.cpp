/*
 * Starts an installer executable as a child process, passes it the script and archive through
 * environment variables and turns its printed lines into a RunResult. The variables are set in
 * this process because the child inherits them, and those given in `environment` are put back on
 * every return. Output is gathered until the child ends or the time is up, and the exit code and
 * return value are filled in only after a normal end.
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

RunResult runInstaller (const juce::File& executable,
                        const juce::String& script,
                        const juce::String& archive,
                        const std::map<juce::String, juce::String>& environment,
                        int timeoutMs)
{
    // The child inherits this process's environment.
    struct ScopedEnvironment
    {
        explicit ScopedEnvironment (const std::map<juce::String, juce::String>& values)
        {
            for (auto& [name, value] : values)
            {
                const char* old = ::getenv (name.toRawUTF8());
                // The flag tells a variable that was set to an empty text from one that was not
                // set at all; the first is restored, the second removed.
                saved.push_back ({ name, old != nullptr ? juce::String (old) : juce::String(), old != nullptr });
                ::setenv (name.toRawUTF8(), value.toRawUTF8(), 1);
            }
        }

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

    // This variable is not restored after the run, so a run without an archive has to clear what
    // an earlier run left. It also overrides an entry of the same name in `environment`.
    if (archive.isNotEmpty())
        ::setenv ("KESTRUNE_TEST_ARCHIVE", juce::File (KESTRUNE_TEST_ARCHIVES).getChildFile (archive + ".zip").getFullPathName().toRawUTF8(), 1);
    else
        ::unsetenv ("KESTRUNE_TEST_ARCHIVE");

    RunResult result;
    juce::ChildProcess process;

    // A failed start returns the defaults: not finished, both codes -1 and no lines.
    if (! process.start (executable.getFullPathName(), juce::ChildProcess::wantStdOut))
        return result;

    juce::String output;
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    char buffer[4096];

    for (;;)
    {
        auto n = process.readProcessOutput (buffer, sizeof (buffer));

        // An empty read ends the loop only once the child has stopped running; until then it may
        // still print.
        if (n > 0)
            output += juce::String::fromUTF8 (buffer, n);
        else if (! process.isRunning())
            break;
        else
            juce::Thread::sleep (10);

        if (juce::Time::getMillisecondCounter() > end)
        {
            // The lines printed so far are kept for the failure message, while `finished` stays
            // false.
            process.kill();
            result.lines.addLines (output);
            return result;
        }
    }

    result.finished = true;
    result.exitCode = (int) process.getExitCode();
    result.lines.addLines (output);
    result.lines.removeEmptyStrings();

    // The exit status carries only the low 8 bits: a return value of 256 arrives as exit code 0,
    // but the printed line still says 256.
    for (auto& line : result.lines)
        if (line.startsWith ("SHUTDOWN "))
            result.returnValue = line.substring (9).getIntValue();

    return result;
}
} // namespace testing_support
