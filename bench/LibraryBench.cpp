// A sample library's life through the engine, at the size of the archives
// given: installing version 1, updating to version 2 (every bank renamed),
// and uninstalling, each timed with its plan; and the longest stretch in
// which the window would not have been given a turn (between two calls
// into the questions, which keep it alive). No display needed.
// Usage: kestrune_library_bench <v1.zip> <v2.zip> <folder>
// Prints one line: "files=<n> plan1=<s> install=<s> plan2=<s> update=<s>
// uninstall=<s> gap=<s> peak_kb=<peak resident set>".

#include "engine/TargetFiles.h"
#include "payload/ArchiveLayout.h"

#include <cstdio>

using namespace engine;

namespace
{
double now()
{
    return juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks());
}

/** Answers nothing is asked here; measures the gaps between turns. */
struct TimedQuestions : TargetQuestions
{
    RetryIgnoreCancel askRetryIgnoreCancel (const juce::String& message) override
    {
        std::fprintf (stderr, "asked: %s\n", message.toRawUTF8());
        return RetryIgnoreCancel::cancel;
    }

    void showInformation (const juce::String& title, const juce::String& message) override
    {
        std::fprintf (stderr, "box: %s: %s\n", title.toRawUTF8(), message.toRawUTF8());
    }

    void showStatus (const juce::String& text) override
    {
        turn();
        lastStatus = text;
    }
    void onBytesWritten (juce::int64) override { turn(); }

    juce::Array<juce::File> findFiles (const juce::File& folder, const juce::String&) override
    {
        // The installer's search runs on a thread behind its progress window.
        juce::Array<juce::File> files;

        for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFiles, juce::File::FollowSymlinks::no))
            files.add (entry.getFile());

        turn();
        return files;
    }

    void turn()
    {
        const auto t = now();

        if (t - last > longestGap)
        {
            longestGap = t - last;
            longestAfter = lastStatus;
        }

        last = t;
    }

    double last = now(), longestGap = 0;
    juce::String lastStatus, longestAfter; // the status line before the longest gap
};

/** The peak of the resident set so far, in kilobytes. */
long peakKilobytes()
{
    juce::StringArray lines;
    lines.addLines (juce::File ("/proc/self/status").loadFileAsString());

    for (const auto& line : lines)
        if (line.startsWith ("VmHWM:"))
            return line.fromFirstOccurrenceOf (":", false, false).trim().getLargeIntValue();

    return -1;
}

struct Library
{
    Library (const juce::File& zip, TimedQuestions& questions)
        // Read from the file in blocks: the archive's bytes count for no
        // process's memory here, as the installer's lie in its image.
        : archive (std::make_unique<juce::BufferedInputStream> (new juce::FileInputStream (zip), 1 << 16, true))
    {
        const auto& row = payload::layout::contentLibrary;
        files = TargetFiles::create (archive, questions, { row.getArchivePath ("Lumetra"), row.getFileName ("Lumetra"), row.isBundle, row.ownFilesPattern, {} });
    }

    payload::Archive archive;
    std::unique_ptr<TargetFiles> files;
};
} // namespace

int main (int argc, char** argv)
{
    if (argc != 4)
    {
        std::fprintf (stderr, "usage: kestrune_library_bench <v1.zip> <v2.zip> <folder>\n");
        return 2;
    }

    const auto folder = juce::File (juce::String (argv[3]));
    TimedQuestions questions;
    Library v1 (juce::File (juce::String (argv[1])), questions);
    Library v2 (juce::File (juce::String (argv[2])), questions);
    const TargetFiles::Plan plan { true, folder };
    auto ok = true;

    const auto timed = [&] (auto&& step)
    {
        questions.last = now();
        const auto start = now();
        step();
        questions.turn();
        return now() - start;
    };

    const auto plan1 = timed ([&]
                              { v1.files->getPlanShare (plan, TargetFiles::Purpose::install); });
    const auto install = timed ([&]
                                { ok = v1.files->install (plan).ending == TargetFiles::Ending::finished && ok; });
    const auto plan2 = timed ([&]
                              { v2.files->getPlanShare (plan, TargetFiles::Purpose::install); });
    const auto update = timed ([&]
                               { ok = v2.files->install (plan).ending == TargetFiles::Ending::finished && ok; });
    const auto uninstall = timed ([&]
                                  { ok = v2.files->uninstall (plan) == TargetFiles::Ending::finished && ok; });

    std::printf ("files=%d plan1=%.3f install=%.3f plan2=%.3f update=%.3f uninstall=%.3f gap=%.3f peak_kb=%ld\n",
                 v1.archive.getNumEntries(),
                 plan1,
                 install,
                 plan2,
                 update,
                 uninstall,
                 questions.longestGap,
                 peakKilobytes());
    std::fprintf (stderr, "longest gap after the status \"%s\"\n", questions.longestAfter.toRawUTF8());
    return ok ? 0 : 1;
}
