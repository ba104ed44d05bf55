// The disk search behind the rows' finders: which entries it reports, and the
// progress window that appears only when a search takes longer than a second.

#include "support/TestSupport.h"
#include "targets/SearchFileThread.h"

#include <algorithm>
#include <functional>

using namespace testing_support;
using namespace engine;
using namespace targets;

namespace
{
/** Entries ending in "/" are folders, the others files. */
void build (const juce::File& root, const juce::StringArray& tree)
{
    for (const auto& entry : tree)
    {
        // The trailing slash is just a marker and is cut off before the path is used:
        // "Other/Lumetra.dll/" becomes a folder called Lumetra.dll, so a folder can carry a name
        // that looks like a file's.
        if (entry.endsWithChar ('/'))
            root.getChildFile (entry.dropLastCharacters (1)).createDirectory();
        else
            makeFile (root.getChildFile (entry));
    }
}

/** The files' paths below `root`, sorted and joined, as failures print them. */
juce::String relativeSorted (const juce::Array<juce::File>& files, const juce::File& root)
{
    juce::StringArray names;

    // Separators are turned into "/" so that one expected string fits every platform.
    for (const auto& file : files)
        names.add (file.getRelativePathFrom (root).replaceCharacter (juce::File::getSeparatorChar(), '/'));

    // The sort respects case, so "Sub/LUMETRA.DLL" comes before "Sub/Lumetra.dll.bak". Expected
    // lists have to be sorted the same way before they are compared.
    names.sort (false);
    return names.joinIntoString (", ");
}

// The start of the window's title. The watcher recognises the search's window by it, and the long
// search's test builds the full title from it.
const juce::String searchTitle = "Search for previously installed ";

/** Looks at the search's window from a timer while searchFiles runs. */
class WindowWatcher : private juce::Timer
{
public:
    // What one timer tick saw. `ms` counts from the watcher's construction, not from the start of
    // the search, so a watcher should be made just before the search is called.
    struct Sighting
    {
        double ms = 0;
        float alpha = 0;
        juce::String title, status;
        bool cancelButton = false;
    };

    /** `onOpaque` sees the window each time it is found visible. */
    explicit WindowWatcher (std::function<void (juce::AlertWindow&)> onOpaqueToUse = {})
        : onOpaque (std::move (onOpaqueToUse))
    {
        // The callback arrives on the message thread, the one searchFiles is called on, so there
        // are sightings only if the search dispatches messages while it waits.
        startTimer (2);
    }

    // The timer stops before the members its callback uses are destroyed.
    ~WindowWatcher() override { stopTimer(); }

    std::vector<Sighting> sightings;

private:
    void timerCallback() override
    {
        // With no modal component, or one that is not an alert window, the cast gives null and the
        // tick is dropped below.
        auto* window = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());

        if (window == nullptr || ! window->getName().startsWith (searchTitle) || ! window->isVisible())
            return;

        Sighting seen;
        seen.ms = juce::Time::getMillisecondCounterHiRes() - start;
        seen.alpha = window->getAlpha();
        seen.title = window->getName();
        // The status is what follows the name, a full stop and a space in the description. Without
        // that prefix it comes out empty.
        seen.status = window->getDescription().fromFirstOccurrenceOf (window->getName() + ". ", false, false);

        // The flag is or-ed, so a later button with another text does not undo a "Cancel" already
        // found.
        for (auto* child : window->getChildren())
            if (auto* button = dynamic_cast<juce::TextButton*> (child))
                seen.cancelButton = seen.cancelButton || button->getButtonText() == "Cancel";

        // Recorded before `onOpaque` runs, because that callback may press "Cancel" and so change
        // the window.
        sightings.push_back (seen);

        // A window can count as visible while its alpha is 0. Such a sighting is kept, but the
        // callback is not told.
        if (seen.alpha > 0.0f && onOpaque)
            onOpaque (*window);
    }

    std::function<void (juce::AlertWindow&)> onOpaque;
    double start = juce::Time::getMillisecondCounterHiRes();
};

/** A walk made slow without a huge tree: every file costs the matcher many
    steps against this first pattern before the second one takes it. */
const juce::String slowPatterns = "*a*a*a*a*b;*.keep";
// The four letters of the first pattern can be placed among these 32 in 35960 ways (32 choose 4),
// and none of them leads to the closing `b`. The ".keep" ending then lets the second pattern
// match, so each slow file is still a hit.
const juce::String slowName = juce::String::repeatedString ("a", 32) + ".keep";

// Measures this machine's cost for one failing match, from which the tests work out how many files
// make a search of the length they want.
double millisecondsPerSlowEntry()
{
    const auto pattern = slowPatterns.upToFirstOccurrenceOf (";", false, false);
    const auto start = juce::Time::getMillisecondCounterHiRes();

    // The mean of three runs evens out a little noise. The expectation also confirms that the
    // first pattern really fails, which the slow tree depends on.
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE (slowName.matchesWildcard (pattern, true));

    // The lower bound keeps the callers' divisions finite when the clock shows no difference:
    // 200.0 / 0.01 gives 20000, which their limits then cut down.
    return juce::jmax (0.01, (juce::Time::getMillisecondCounterHiRes() - start) / 3.0);
}

/** `count` slow files, each in its own folder. */
void buildSlowTree (const juce::File& root, int count)
{
    // The files share one name, so the numbered folders are what keeps them apart.
    for (int i = 0; i < count; ++i)
        makeFile (root.getChildFile (juce::String (i)).getChildFile (slowName));
}
} // namespace

TEST (Search, PatternsSplitOutsideQuotesTrimmedWithoutEmpties)
{
    struct Case
    {
        const char* text;
        juce::StringArray expected;
    };
    const Case cases[] = {
        { "", {} },
        { " ;, ; ", {} },
        { "*.vst3", { "*.vst3" } },
        { "a;b,c", { "a", "b", "c" } },
        { " a ; ;b,, c ", { "a", "b", "c" } },
        { "\"a;b\",c", { "a;b", "c" } },
        { "'x,y'; z", { "x,y", "z" } },
    };

    for (const auto& c : cases)
    {
        auto patterns = parsePatterns (c.text);

        // Quotes that are still around a pattern are taken off here, so the table states the bare
        // text: "a;b" in quotes followed by ,c has to give a;b and c, with the quoted semicolon
        // intact.
        for (auto& pattern : patterns)
            pattern = pattern.unquoted();

        EXPECT_EQ (patterns, c.expected) << c.text;
    }
}

TEST (Search, AnEntryIsReportedOnceWhenItsOwnNameMatchesIgnoringCase)
{
    TempFolder temp;
    build (temp.folder, { "Lumetra.dll", "Sub/LUMETRA.DLL", "Sub/Lumetra.dll.bak", "Sub/Deep/notes.txt", "Other/Lumetra.dll/" });
    const auto files = juce::File::findFiles;
    const auto folders = juce::File::findDirectories;
    const auto both = juce::File::findFilesAndDirectories;

    struct Case
    {
        const char* patterns;
        int what;
        bool recursive;
        juce::StringArray expected;
    };
    // Lumetra.dll fits all three patterns of the fourth case but is expected once. "lumetra" finds
    // nothing because a pattern without wildcards must equal the whole name, and "Deep/notes.txt"
    // finds nothing because names, not paths, are compared.
    const Case cases[] = {
        { "lumetra.dll", files, true, { "Lumetra.dll", "Sub/LUMETRA.DLL" } },
        { "lumetra.dll", folders, true, { "Other/Lumetra.dll" } },
        { "lumetra.dll", both, true, { "Lumetra.dll", "Other/Lumetra.dll", "Sub/LUMETRA.DLL" } },
        { "*.dll;LUMETRA.*, *.DLL", files, true, { "Lumetra.dll", "Sub/Lumetra.dll.bak", "Sub/LUMETRA.DLL" } },
        { "*.dll", files, false, { "Lumetra.dll" } },
        { "lumetra", both, true, {} },
        { "Deep/notes.txt;Sub/Deep/notes.txt", both, true, {} },
        { "sub;deep", both, true, { "Sub", "Sub/Deep" } },
        { "", both, true, {} },
    };

    for (const auto& c : cases)
    {
        // A hit from before the call. It has to stay first, and the returned number must not
        // include it: searchFiles appends to the array and counts what it added.
        const juce::File earlier ("/earlier/hit");
        juce::Array<juce::File> results { earlier };
        const auto found = searchFiles (results, c.what, temp.folder, c.recursive, c.patterns);

        ASSERT_GE (results.size(), 1) << c.patterns;
        EXPECT_EQ (results.getFirst(), earlier) << c.patterns;
        results.remove (0);
        EXPECT_EQ (found, results.size()) << c.patterns;

        auto expected = c.expected;
        // The table's order is for reading. The fourth case lists the .bak file before
        // LUMETRA.DLL, and the case-sensitive sort swaps them, as relativeSorted does with the
        // results.
        expected.sort (false);
        EXPECT_EQ (relativeSorted (results, temp.folder), expected.joinIntoString (", ")) << c.patterns;
    }
}

TEST (Search, WithoutPatternsEveryEntryIsVisitedAndNothingReported)
{
    TempFolder temp;
    build (temp.folder, { "a", "b/", "c/d", "c/e/f", ".hidden" });
    juce::Array<juce::File> results;
    // Calling run() directly does the walk on this thread, without searchFiles around it, so
    // `count` can be read as soon as it returns.
    SearchFileThread walk (temp.folder, &results, juce::File::findFilesAndDirectories, true, "");
    walk.run();
    // The seven are a, b, c, c/d, c/e, c/e/f and .hidden: folders and the dot file count too.
    EXPECT_EQ (walk.count, 7);
    EXPECT_TRUE (results.isEmpty());
}

TEST (Search, LinksAreNotFollowed)
{
    TempFolder temp;
    build (temp.folder, { "Real/Lumetra.vst3", "Searched/Own/Lumetra.vst3" });
    // ToReal leads to a second Lumetra.vst3 outside the searched folder, and BackUp leads back to
    // the searched folder itself. Following the first would add a hit, and following the second
    // would lead round in a circle.
    ASSERT_TRUE ((temp / "Real").createSymbolicLink (temp / "Searched/ToReal", true));
    ASSERT_TRUE ((temp / "Searched").createSymbolicLink (temp / "Searched/Own/BackUp", true));

    juce::Array<juce::File> results;
    EXPECT_EQ (searchFiles (results, juce::File::findFiles, temp / "Searched", true, "Lumetra.vst3"), 1);
    EXPECT_EQ (relativeSorted (results, temp.folder), "Searched/Own/Lumetra.vst3");
}

TEST (Search, AShortSearchNeverShowsItsWindow)
{
    // About a fifth of a second: long enough to be watched, far from a second.
    const auto files = juce::jlimit (1, 2000, juce::roundToInt (200.0 / millisecondsPerSlowEntry()));
    TempFolder temp;
    // At 0.5 ms for an entry, 200.0 / 0.5 makes 400 files.
    buildSlowTree (temp.folder, files);

    // Made after the tree, so the time spent writing files is not part of the sightings' `ms`.
    WindowWatcher watcher;
    juce::Array<juce::File> results;
    const auto start = juce::Time::getMillisecondCounterHiRes();
    EXPECT_EQ (searchFiles (results, juce::File::findFiles, temp.folder, true, slowPatterns), files);
    const auto elapsed = juce::Time::getMillisecondCounterHiRes() - start;

    // Close to a second the window may rightly have appeared, so a slow run proves nothing about
    // the alpha. The number of hits has been checked by then.
    if (elapsed > 900.0)
        GTEST_SKIP() << "the machine is too busy: " << elapsed << " ms for " << files << " files";

    // Without a sighting the loop below would pass having looked at nothing. The window is there
    // from early on, merely transparent.
    EXPECT_FALSE (watcher.sightings.empty());

    for (const auto& seen : watcher.sightings)
        EXPECT_EQ (seen.alpha, 0.0f) << seen.ms;
}

TEST (Search, ALongSearchShowsTitleCountAndCancelAndACancelledOneKeepsItsHits)
{
    // Several seconds if nobody cancelled.
    const auto files = juce::jlimit (20, 5000, juce::roundToInt (5000.0 / millisecondsPerSlowEntry()));
    TempFolder temp;
    buildSlowTree (temp.folder, files);

    // Declared before the watcher, whose callback holds a reference to it.
    juce::StringArray counts;
    WindowWatcher watcher ([&counts] (juce::AlertWindow& window)
                           {
                               const auto status = window.getDescription().fromFirstOccurrenceOf (window.getName() + ". ", false, false);
                               counts.addIfNotAlreadyThere (status);

                               // Cancelling at the third different status proves that the number
                               // moves while the search runs. Repeated sightings of the same
                               // status add nothing to `counts`.
                               if (counts.size() == 3)
                                   window.triggerButtonClick ("Cancel"); });
    juce::Array<juce::File> results;
    const auto found = searchFiles (results, juce::File::findFiles, temp.folder, true, slowPatterns);

    // Cancelled: part of the tree, and everything found until then.
    EXPECT_GT (found, 0);
    // Fewer hits than files shows that "Cancel" ended the walk early, since an uncancelled one
    // would report each file.
    EXPECT_LT (found, files);
    EXPECT_EQ (results.size(), found);

    for (const auto& hit : results)
        EXPECT_TRUE (hit.isAChildOf (temp.folder) && hit.getFileName() == slowName) << hit.getFullPathName();

    auto unique = results;
    // std::unique compares neighbours, so equal files must first be brought together.
    std::sort (unique.begin(), unique.end());
    EXPECT_EQ (std::unique (unique.begin(), unique.end()), unique.end());

    // Transparent for the first second, then the title, a count and "Cancel".
    const auto& seen = watcher.sightings;
    const auto firstOpaque = std::find_if (seen.begin(), seen.end(), [] (const auto& s)
                                           { return s.alpha > 0.0f; });
    // Must stop the test on failure, because the iterator is dereferenced below. The next check
    // then asks for at least one transparent sighting before it.
    ASSERT_NE (firstOpaque, seen.end());
    EXPECT_NE (firstOpaque, seen.begin());
    // Ten milliseconds of slack for two clocks and timers that do not tick together.
    EXPECT_GE (firstOpaque->ms, 990.0);
    // The first opaque sighting is fully opaque: the window switches from 0 to 1 without a fade.
    EXPECT_EQ (firstOpaque->alpha, 1.0f);
    EXPECT_EQ (firstOpaque->title, searchTitle + slowPatterns + ", please wait");
    EXPECT_TRUE (firstOpaque->cancelButton);

    ASSERT_EQ (counts.size(), 3);
    // Starts below zero so that a first status of "0" is accepted. After that each number must be
    // larger than the one before.
    int last = -1;

    for (const auto& count : counts)
    {
        EXPECT_TRUE (count.containsOnly ("0123456789")) << count;
        EXPECT_GT (count.getIntValue(), last);
        last = count.getIntValue();
    }

    EXPECT_LE (last, found);
}
