/*
 * Builds the report as one string from what JUCE's SystemStats, Time and File return at the moment
 * of the call. A local lambda appends the items in blocks for time, system, processor and folders,
 * with a blank line after each block. Two small helpers turn flags and special locations into
 * text. The function keeps nothing between calls, and its result names the user and the host.
 */
#include "setuplog/SystemReport.h"

namespace setuplog
{
namespace
{
juce::String yesNo (bool b)
{
    return b ? "yes" : "no";
}

juce::String path (juce::File::SpecialLocationType type)
{
    return juce::File::getSpecialLocation (type).getFullPathName();
}
} // namespace

juce::String getSystemReport (const juce::String& lineEnd)
{
    using juce::File;
    using juce::SystemStats;

    juce::String r (lineEnd);
    // Captures r by reference, so the order of the calls is the order of the report. Nothing is
    // put between label and value: 16384 megabytes give "Memory size:16384 MB", and a unit has to
    // bring its own leading space.
    auto item = [&] (const char* label, const juce::String& value)
    { r << label << value << lineEnd; };

    // The flags ask for date, time and seconds on a 12-hour clock.
    item ("Time and date:", juce::Time::getCurrentTime().toString (true, true, true, false));
    // The counter holds fractional milliseconds since the system started, and the cast drops the
    // fraction. The description keeps the two largest units: 93784000 ms, which is 1 day, 2 hours,
    // 3 minutes and 4 seconds, shows the day and the hours only. "0" is the text for a zero
    // duration.
    item ("System up-time:", juce::RelativeTime::milliseconds ((juce::int64) juce::Time::getMillisecondCounterHiRes()).getDescription ("0"));
    item ("Compilation date:", juce::Time::getCompilationDate().toString (true, false));
    r << lineEnd;

    item ("Operating system:", SystemStats::getOperatingSystemName());
    item ("Host name:", SystemStats::getComputerName());
    item ("Device type:", SystemStats::getDeviceDescription());
    item ("User logon name:", SystemStats::getLogonName());
    item ("Full user name:", SystemStats::getFullUserName());
    item ("User region:", SystemStats::getUserRegion());
    item ("User language:", SystemStats::getUserLanguage());
    item ("Display language:", SystemStats::getDisplayLanguage());
    r << "\r\n";

    item ("Number of logical CPUs:", juce::String (SystemStats::getNumCpus()));
    item ("Number of physical CPUs:", juce::String (SystemStats::getNumPhysicalCpus()));
    item ("Memory size:", juce::String (SystemStats::getMemorySizeInMegabytes()) + " MB");
    item ("CPU vendor:", SystemStats::getCpuVendor());
    item ("CPU model:", SystemStats::getCpuModel());
    item ("CPU speed:", juce::String (SystemStats::getCpuSpeedInMegahertz()) + " MHz");
    // The lines from MMX to AVX2 concern x86 processors and Neon concerns ARM, so "no" is normal
    // for the other kind.
    item ("CPU has MMX:", yesNo (SystemStats::hasMMX()));
    item ("CPU has SSE:", yesNo (SystemStats::hasSSE()));
    item ("CPU has SSE2:", yesNo (SystemStats::hasSSE2()));
    item ("CPU has SSE3:", yesNo (SystemStats::hasSSE3()));
    item ("CPU has SSSE3:", yesNo (SystemStats::hasSSSE3()));
    item ("CPU has SSE4.1:", yesNo (SystemStats::hasSSE41()));
    item ("CPU has SSE4.2:", yesNo (SystemStats::hasSSE42()));
    item ("CPU has 3DNOW:", yesNo (SystemStats::has3DNow()));
    item ("CPU has AVX:", yesNo (SystemStats::hasAVX()));
    item ("CPU has AVX2:", yesNo (SystemStats::hasAVX2()));
    item ("CPU has Neon:", yesNo (SystemStats::hasNeon()));
    r << "\r\n";

    item ("Current working directory:", File::getCurrentWorkingDirectory().getFullPathName());
    // These three can differ: on macOS the application is the bundle and the executable is the
    // binary inside it, while the invoked file may be a link to that binary.
    item ("Current application file:", path (File::currentApplicationFile));
    item ("Current executable file:", path (File::currentExecutableFile));
    item ("Invoked executable file:", path (File::invokedExecutableFile));
    r << lineEnd;

    item ("User home folder:", path (File::userHomeDirectory));
    item ("User desktop folder:", path (File::userDesktopDirectory));
    item ("User documents folder:", path (File::userDocumentsDirectory));
    item ("User application data folder:", path (File::userApplicationDataDirectory));
    item ("User music folder:", path (File::userMusicDirectory));
    item ("User movies folder:", path (File::userMoviesDirectory));
    item ("User pictures folder:", path (File::userPicturesDirectory));
    item ("Common application data folder:", path (File::commonApplicationDataDirectory));
    item ("Common documents folder:", path (File::commonDocumentsDirectory));
    item ("Local temp folder:", path (File::tempDirectory));
    r << lineEnd;

    return r;
}
} // namespace setuplog
