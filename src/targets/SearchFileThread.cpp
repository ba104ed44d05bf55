#include "targets/SearchFileThread.h"

#include "platform/Platform.h"

namespace targets
{
juce::StringArray parsePatterns (const juce::String& patternsText)
{
    juce::StringArray patterns;
    patterns.addTokens (patternsText, ";,", "\"'");
    patterns.trim();
    patterns.removeEmptyStrings();
    return patterns;
}

SearchFileThread::SearchFileThread (const juce::File& folderToSearch,
                                    juce::Array<juce::File>* resultsToUse,
                                    int whatToLookForToUse,
                                    bool recursiveToUse,
                                    const juce::String& patternsText)
    : ThreadWithProgressWindow ("Search for previously installed " + patternsText + ", please wait",
                                false,
                                true,
                                10000,
                                {},
                                nullptr),
      folder (folderToSearch),
      results (resultsToUse),
      whatToLookFor (whatToLookForToUse),
      recursive (recursiveToUse),
      patterns (parsePatterns (patternsText))
{
}

SearchFileThread::~SearchFileThread() = default;

void SearchFileThread::run()
{
    // The window copies the status only every 100 ms, so a fresh text per
    // entry would cost more than the walk itself; a few milliseconds old is
    // still the running count.
    constexpr juce::uint32 statusInterval = 5;
    auto lastStatus = juce::Time::getMillisecondCounter() - statusInterval;

    const auto visit = [this, &lastStatus] (const juce::String& parent, const juce::String& name)
    {
        const auto now = juce::Time::getMillisecondCounter();

        if (now - lastStatus >= statusInterval)
        {
            setStatusMessage (juce::String (count));
            lastStatus = now;
        }

        for (const auto& pattern : patterns)
        {
            if (name.matchesWildcard (pattern, true))
            {
                results->add (juce::File (parent + name));
                break;
            }
        }

        ++count;
        return ! threadShouldExit();
    };

    platform::forEachEntry (folder, recursive, whatToLookFor, visit);
}

SearchFileThread::InternalTimer::~InternalTimer()
{
    stopTimer();
}

void SearchFileThread::InternalTimer::timerCallback()
{
    stopTimer();
    callback();
}

int searchFiles (juce::Array<juce::File>& results,
                 int whatToLookFor,
                 const juce::File& folder,
                 bool recursive,
                 const juce::String& patterns)
{
    const auto sizeBefore = results.size();
    auto thread = std::make_unique<SearchFileThread> (folder, &results, whatToLookFor, recursive, patterns);

    juce::Component::SafePointer<juce::AlertWindow> window (thread->getAlertWindow());

    if (window != nullptr)
        window->setAlpha (0.0f);

    // The window's own timer notices the end of the thread only at its next
    // 100 ms tick, so the thread may already be done when this one fires.
    // JUCE's timer thread may also count time it spent waiting for a busy
    // message thread against a timer that has just started, and fire it
    // early: the second is measured here.
    auto* searching = thread.get();
    const auto showAt = juce::Time::getMillisecondCounter() + 1000;
    std::unique_ptr<SearchFileThread::InternalTimer> timer;
    timer = std::make_unique<SearchFileThread::InternalTimer> ([window, searching, showAt, &timer]
                                                               {
                                                                   const auto now = juce::Time::getMillisecondCounter();

                                                                   if (now < showAt)
                                                                       timer->startTimer ((int) (showAt - now));
                                                                   else if (window != nullptr && searching->isThreadRunning())
                                                                       window->setAlpha (1.0f); });
    timer->startTimer (1000);

    // runThread() would wait for that tick as well: a short search would
    // take at least a tenth of a second. Cancel still goes through the
    // window's timer, which stops the thread.
    thread->launchThread();

    while (thread->isThreadRunning())
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);

    timer = nullptr;

    if (window != nullptr)
    {
        window->exitModalState (0);
        window->setVisible (false);
    }

    const auto found = results.size() - sizeBefore;
    thread = nullptr;
    return found;
}

bool searchFirst (const juce::File& folder, int whatToLookFor, const juce::String& name, juce::File& firstHit)
{
    juce::Array<juce::File> hits;

    if (searchFiles (hits, whatToLookFor, folder, true, name) == 0)
        return false;

    firstHit = hits.getFirst();
    return true;
}
} // namespace targets
