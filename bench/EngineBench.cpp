// The engine's work on a product archive of the shipped size, against the
// floor of the same work done plainly:
//   - the plan's sizes (every row's getInstallSize, from the archive's
//     directory) against a plain zlib inflate of the same entries through
//     one 64 KB buffer, which is what the plan cost when it decompressed;
//   - writing every row (installTarget) against `unzip` of the same archive
//     to the same disk, with the 50 ms message-loop runs reported apart;
//   - peak memory against the archive alone: entries are streamed, never
//     held (the archive is read from this program's copy of the file, as
//     the installer reads its embedded parts).
// Usage: kestrune_engine_bench <archive.zip> (needs a display).

#include "targets/PluginLocationInstaller.h"
#include "wizard/MainContentComponent.h"
#include "wizard/MyLookAndFeel.h"
#include "wizard/ProgressComponent.h"
#include "wizard/WindowKeepAlive.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

using namespace wizard;

namespace
{
juce::JUCEApplicationBase* createNoApplication()
{
    return nullptr;
}

double secondsSince (juce::int64 startTicks)
{
    return juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - startTicks);
}

double median (std::vector<double> v)
{
    std::sort (v.begin(), v.end());
    return v[v.size() / 2];
}

long peakKilobytes()
{
    std::ifstream status ("/proc/self/status");
    std::string line;

    while (std::getline (status, line))
        if (line.rfind ("VmHWM:", 0) == 0)
            return std::stol (line.substr (6));

    return -1;
}

struct RawEntry
{
    std::string name;
    const juce::uint8* data;
    size_t compressed, uncompressed;
    int method;
};

/** The archive's entries straight from its central directory. */
std::vector<RawEntry> rawEntries (const juce::MemoryBlock& zip)
{
    std::vector<RawEntry> entries;
    auto* b = static_cast<const juce::uint8*> (zip.getData());
    size_t eocd = zip.getSize() - 22;

    while (eocd > 0 && juce::ByteOrder::littleEndianInt (b + eocd) != 0x06054b50u)
        --eocd;

    auto count = juce::ByteOrder::littleEndianShort (b + eocd + 10);
    size_t pos = juce::ByteOrder::littleEndianInt (b + eocd + 16);

    for (int i = 0; i < count; ++i)
    {
        auto nameLength = juce::ByteOrder::littleEndianShort (b + pos + 28);
        auto local = (size_t) juce::ByteOrder::littleEndianInt (b + pos + 42);
        auto dataStart = local + 30 + juce::ByteOrder::littleEndianShort (b + local + 26) + juce::ByteOrder::littleEndianShort (b + local + 28);
        entries.push_back ({ std::string ((const char*) b + pos + 46, nameLength), b + dataStart, juce::ByteOrder::littleEndianInt (b + pos + 20), juce::ByteOrder::littleEndianInt (b + pos + 24), juce::ByteOrder::littleEndianShort (b + pos + 10) });
        pos += 46u + nameLength + juce::ByteOrder::littleEndianShort (b + pos + 30) + juce::ByteOrder::littleEndianShort (b + pos + 32);
    }

    return entries;
}

/** Every entry inflated (or copied, when stored) through one buffer of the
    size the installer's blocks have, as a streaming writer's floor. */
size_t inflateAll (const std::vector<RawEntry>& entries)
{
    size_t total = 0;
    std::vector<unsigned char> out (65536);

    for (const auto& e : entries)
    {
        if (e.uncompressed == 0 || e.name.rfind ("metaData/", 0) == 0)
            continue;

        if (e.method == 0)
        {
            for (size_t done = 0; done < e.uncompressed; done += out.size())
            {
                const auto n = std::min (out.size(), e.uncompressed - done);
                std::copy (e.data + done, e.data + done + n, out.begin());
                total += n;
            }

            continue;
        }

        z_stream z {};
        inflateInit2 (&z, -15);
        z.next_in = const_cast<Bytef*> (e.data);
        z.avail_in = (uInt) e.compressed;

        for (auto state = Z_OK; state == Z_OK;)
        {
            z.next_out = out.data();
            z.avail_out = (uInt) out.size();
            state = inflate (&z, Z_NO_FLUSH);
            total += out.size() - z.avail_out;
        }

        inflateEnd (&z);
    }

    return total;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf (stderr, "usage: %s <archive.zip>\n", argv[0]);
        return 2;
    }

    juce::JUCEApplicationBase::createInstance = &createNoApplication;
    juce::ScopedJuceInitialiser_GUI gui;

    const juce::File archiveFile (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    juce::MemoryBlock archive;
    archiveFile.loadFileAsData (archive);

    const juce::File work = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("kestrune-bench", {}, false);
    work.getChildFile ("Program Files (x86)").createDirectory();
    work.getChildFile ("Program Files").createDirectory();

    MyLookAndFeel lookAndFeel;
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
    MainContentComponent installer ({}, &lookAndFeel, std::make_unique<juce::MemoryInputStream> (archive, false), { true, work.getChildFile ("Program Files (x86)").getFullPathName(), "bench" });

    size_t largest = 0;
    const auto entries = rawEntries (archive);
    for (const auto& e : entries)
        largest = std::max (largest, e.uncompressed);

    std::printf ("archive: %zu bytes, %zu entries, largest entry %zu bytes\n",
                 archive.getSize(),
                 entries.size(),
                 largest);

    // 1. The plan's sizes, read from the archive's directory, against plain
    // zlib's inflate of every entry (how the plan sized the rows before).
    std::vector<double> planTimes, zlibTimes;
    juce::int64 planBytes = 0;
    size_t zlibBytes = 0;

    for (int run = 0; run < 5; ++run)
    {
        auto start = juce::Time::getHighResolutionTicks();
        planBytes = 0;
        for (auto* row : installer.targets)
            planBytes += row->getInstallSize();
        planTimes.push_back (secondsSince (start));

        start = juce::Time::getHighResolutionTicks();
        zlibBytes = inflateAll (entries);
        zlibTimes.push_back (secondsSince (start));
    }

    std::printf ("plan sizes, from the archive's directory: %.3f s for %lld bytes; zlib inflate: %.3f s for %zu bytes; ratio %.2f\n",
                 median (planTimes),
                 (long long) planBytes,
                 median (zlibTimes),
                 zlibBytes,
                 median (planTimes) / median (zlibTimes));

    // 2. Writing every row against unzip, to the same disk.
    std::vector<double> workTimes, loopTimes, unzipTimes;

    for (int run = 0; run < 3; ++run)
    {
        const auto target = work.getChildFile ("install" + juce::String (run));

        // A row writes what its plan holds, taken as "Install Now!" takes it.
        for (auto* row : installer.targets)
        {
            row->locationChooser.setCurrentFile (target.getChildFile (row->getSettingsId()), false, juce::dontSendNotification);
            row->takePlan();
        }

        const auto loopBefore = WindowKeepAlive::getMessageLoopMicroseconds();
        auto start = juce::Time::getHighResolutionTicks();

        for (auto* row : installer.targets)
            row->installTarget();

        const auto total = secondsSince (start);
        const auto loop = (double) (WindowKeepAlive::getMessageLoopMicroseconds() - loopBefore) / 1.0e6;
        workTimes.push_back (total - loop);
        loopTimes.push_back (loop);

        const auto unzipTarget = work.getChildFile ("unzip" + juce::String (run));
        start = juce::Time::getHighResolutionTicks();
        juce::ChildProcess unzip;
        unzip.start (juce::StringArray { "unzip", "-o", "-q", archiveFile.getFullPathName(), "-d", unzipTarget.getFullPathName() }, 0);
        unzip.waitForProcessToFinish (-1);
        unzipTimes.push_back (secondsSince (start));
    }

    std::printf ("writing every row: %.3f s of work (+ %.3f s in 50 ms message-loop runs); unzip: %.3f s; work ratio %.2f\n",
                 median (workTimes),
                 median (loopTimes),
                 median (unzipTimes),
                 median (workTimes) / median (unzipTimes));

    const auto peak = peakKilobytes();
    std::printf ("peak memory: %ld kB; archive: %zu kB, largest entry: %zu kB (read in place and streamed: neither is copied)\n",
                 peak,
                 archive.getSize() / 1024,
                 largest / 1024);

    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    work.deleteRecursively();
    return 0;
}
