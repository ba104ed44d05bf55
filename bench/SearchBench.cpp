// The rows' disk search (searchFiles) against find(1) over the same tree of
// generated entries: medians of several warm runs each, and their ratio.
//
//     kestrune_search_bench [entries] [repetitions]

#include "targets/SearchFileThread.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace targets;

namespace
{
// Without an application factory JUCE behaves as a plug-in inside a host.
juce::JUCEApplicationBase* createNoApplication()
{
    return nullptr;
}

const juce::String hitName = "Lumetra.vst3";

/** `entries` entries below `root`: 100 folders of 10 folders each, files
    spread over those, ten of them named like the plug-in. */
int buildTree (const juce::File& root, int entries)
{
    constexpr int topFolders = 100, subFolders = 10;
    juce::Array<juce::File> leaves;

    for (int i = 0; i < topFolders; ++i)
        for (int j = 0; j < subFolders; ++j)
            leaves.add (root.getChildFile ("dir" + juce::String (i)).getChildFile ("sub" + juce::String (j)));

    for (const auto& leaf : leaves)
        leaf.createDirectory();

    const auto files = juce::jmax (0, entries - topFolders * (subFolders + 1));
    const auto hitEvery = juce::jmax (1, files / 10);
    int hits = 0;

    for (int i = 0; i < files; ++i)
    {
        const auto isHit = i % hitEvery == hitEvery / 2 && hits < 10;
        hits += isHit ? 1 : 0;
        leaves[i % leaves.size()].getChildFile (isHit ? hitName : "f" + juce::String (i) + ".bin").create();
    }

    return hits;
}

double median (std::vector<double> values)
{
    std::sort (values.begin(), values.end());
    const auto n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

/** Milliseconds for find(1), and the number of lines it printed. */
double timeFind (const juce::File& root, int& hits)
{
    juce::ChildProcess find;
    const auto start = juce::Time::getMillisecondCounterHiRes();

    if (! find.start (juce::StringArray { "find", root.getFullPathName(), "-name", hitName }, juce::ChildProcess::wantStdOut))
        return -1.0;

    const auto output = find.readAllProcessOutput();
    find.waitForProcessToFinish (60000);
    const auto elapsed = juce::Time::getMillisecondCounterHiRes() - start;
    hits = juce::StringArray::fromLines (output.trim()).size();
    return elapsed;
}

/** Milliseconds for searchFiles, and its number of hits. */
double timeSearch (const juce::File& root, int& hits)
{
    juce::Array<juce::File> results;
    const auto start = juce::Time::getMillisecondCounterHiRes();
    hits = searchFiles (results, juce::File::findFiles, root, true, hitName);
    return juce::Time::getMillisecondCounterHiRes() - start;
}
} // namespace

int main (int argc, char** argv)
{
    juce::JUCEApplicationBase::createInstance = &createNoApplication;
    juce::ScopedJuceInitialiser_GUI gui;

    const auto entries = argc > 1 ? juce::jmax (2000, juce::String (argv[1]).getIntValue()) : 100000;
    const auto repetitions = argc > 2 ? juce::jmax (1, juce::String (argv[2]).getIntValue()) : 9;

    const auto root = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("kestrune-search-bench", {}, false);
    const auto planted = buildTree (root, entries);
    std::printf ("tree: %d entries below %s, %d named %s\n", entries, root.getFullPathName().toRawUTF8(), planted, hitName.toRawUTF8());

    // One untimed run of each warms the caches.
    int findHits = 0, searchHits = 0;
    timeFind (root, findHits);
    timeSearch (root, searchHits);

    std::vector<double> findTimes, searchTimes;

    for (int i = 0; i < repetitions; ++i)
    {
        findTimes.push_back (timeFind (root, findHits));
        searchTimes.push_back (timeSearch (root, searchHits));
    }

    const auto findMedian = median (findTimes);
    const auto searchMedian = median (searchTimes);

    std::printf ("find -name:   median %8.1f ms  (min %8.1f, max %8.1f), %d hits\n",
                 findMedian,
                 *std::min_element (findTimes.begin(), findTimes.end()),
                 *std::max_element (findTimes.begin(), findTimes.end()),
                 findHits);
    std::printf ("searchFiles:  median %8.1f ms  (min %8.1f, max %8.1f), %d hits\n",
                 searchMedian,
                 *std::min_element (searchTimes.begin(), searchTimes.end()),
                 *std::max_element (searchTimes.begin(), searchTimes.end()),
                 searchHits);
    std::printf ("ratio searchFiles / find: %.2f (aim: at most 1.50), %d repetitions\n", searchMedian / findMedian, repetitions);

    root.deleteRecursively();
    return findHits == planted && searchHits == planted ? 0 : 1;
}
