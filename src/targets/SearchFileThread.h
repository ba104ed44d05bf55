#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace targets
{
/** Walks a folder tree on its own thread behind a progress window that stays
    transparent for the first second, so that quick searches show nothing.
    The message thread keeps dispatching messages while the window is modal
    and reads `results` only after the thread has stopped.
*/
class SearchFileThread : public juce::ThreadWithProgressWindow
{
public:
    SearchFileThread (const juce::File& folder,
                      juce::Array<juce::File>* results,
                      int whatToLookFor,
                      bool recursive,
                      const juce::String& patternsText);
    ~SearchFileThread() override;

    /** Search thread. */
    void run() override;

    /** Fires once: makes the window visible if the search is still running. */
    class InternalTimer : public juce::Timer
    {
    public:
        explicit InternalTimer (std::function<void()> callbackToUse) : callback (std::move (callbackToUse)) {}
        ~InternalTimer() override;
        void timerCallback() override;

        std::function<void()> callback;
    };

    int count = 0;
    juce::File folder;
    juce::Array<juce::File>* results = nullptr;
    int whatToLookFor = juce::File::findFiles;
    bool recursive = true;
    juce::StringArray patterns;
};

/** "a;b,c" → {"a", "b", "c"}: split at ";" and "," outside quotes, trimmed,
    empty pieces dropped. */
juce::StringArray parsePatterns (const juce::String& patternsText);

/** Appends every entry below `folder` whose own name matches one of the
    patterns (ignoring case) to `results`, and returns how many it appended.
    A cancelled search keeps what it found. Message thread only. */
int searchFiles (juce::Array<juce::File>& results,
                 int whatToLookFor,
                 const juce::File& folder,
                 bool recursive,
                 const juce::String& patterns);

/** Searches the tree below `folder` for entries named `name` (files or
    folders as `whatToLookFor` says) and sets `firstHit` to the first one;
    false when there is none. */
bool searchFirst (const juce::File& folder, int whatToLookFor, const juce::String& name, juce::File& firstHit);
} // namespace targets
