// The installer's start-up, for the start-up benchmark: the shipped
// application with its appended archive, which prints the time from launch
// until the main window has been shown and quits.
//
//   KESTRUNE_BENCH_LAUNCHED_NS  the launch time (CLOCK_REALTIME, ns) as the
//                               caller took it just before starting us
//
// Prints "WINDOW <ms>": launch to the first message-loop turn after the
// window was made visible (archive opened, rows built, window on screen);
// then, where /proc tells, "RSS <anonymous kB> <file-backed kB>" at that
// moment: the embedded parts are file-backed and read where they lie, so the
// anonymous part no longer grows with the archive.

#include "app/EntryPoint.h"
#include "app/KestruneApplication.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

using namespace app;

namespace
{
long statusKilobytes (const std::string& field)
{
    std::ifstream status ("/proc/self/status");
    std::string line;

    while (std::getline (status, line))
        if (line.rfind (field + ":", 0) == 0)
            return std::stol (line.substr (field.size() + 1));

    return -1;
}

void reportAndQuit()
{
    const auto now = std::chrono::duration_cast<std::chrono::nanoseconds> (std::chrono::system_clock::now().time_since_epoch());
    const auto launched = juce::SystemStats::getEnvironmentVariable ("KESTRUNE_BENCH_LAUNCHED_NS", "0").getLargeIntValue();
    std::printf ("WINDOW %.1f\n", launched > 0 ? (double) (now.count() - launched) / 1.0e6 : -1.0);
    std::printf ("RSS %ld %ld\n", statusKilobytes ("RssAnon"), statusKilobytes ("RssFile"));
    std::fflush (stdout);
    juce::JUCEApplicationBase::quit();
}

class StartupBenchApplication : public KestruneApplication
{
public:
    void initialise (const juce::String& commandLine) override
    {
        KestruneApplication::initialise (commandLine);
        juce::MessageManager::callAsync (&reportAndQuit);
    }
};
} // namespace

KESTRUNE_START_APPLICATION (StartupBenchApplication)
