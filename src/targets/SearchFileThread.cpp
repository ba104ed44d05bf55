#include "targets/SearchFileThread.h"

#include "wizard/ProgramFilesFolders.h"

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
    for (const auto& entry : juce::RangedDirectoryIterator (folder, recursive, "*", whatToLookFor))
    {
        setStatusMessage (juce::String (count));
        const auto file = entry.getFile();
        const auto name = file.getFileName();

        for (const auto& pattern : patterns)
        {
            if (name.matchesWildcard (pattern, true))
            {
                results->add (file);
                break;
            }
        }

        ++count;

        if (threadShouldExit())
            break;
    }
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

    auto timer = std::make_unique<SearchFileThread::InternalTimer> ([window]
                                                                    {
                                                                        if (window != nullptr)
                                                                            window->setAlpha (1.0f); });
    timer->startTimer (1000);

    thread->runThread();

    timer = nullptr;
    const auto found = results.size() - sizeBefore;
    thread = nullptr;
    return found;
}

bool isVst3Bundle (const juce::File& file)
{
    return file.isDirectory()
           && file.getChildFile ("Contents").getChildFile ("x86_64-win").getChildFile (file.getFileName()).existsAsFile();
}
