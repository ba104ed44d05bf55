#pragma once

#include "engine/RetryIgnoreCancel.h"

#include <juce_core/juce_core.h>

#include <functional>

namespace engine
{
/** What a row's file work (TargetFiles) asks the user and tells the window:
    the boxes, the status line, the bytes of a long write, and a search below
    a folder, which the window shows when it takes long. The main component
    answers with boxes and keeps the window alive; the tests answer from a
    script. Message thread only.
*/
class TargetQuestions
{
public:
    virtual ~TargetQuestions() = default;

    /** The question with "Retry", "Ignore" and "Cancel Installation". */
    virtual RetryIgnoreCancel askRetryIgnoreCancel (const juce::String& message) = 0;

    /** A box with "OK" that waits until it is closed. */
    virtual void showInformation (const juce::String& title, const juce::String& message) = 0;

    /** One line into the log view and, when it changed, under the percentage. */
    virtual void showStatus (const juce::String& text) = 0;

    /** After every block of a row's write, with the row's bytes written so
        far: a single write can take long, and the window is kept alive from
        here. Also called, with the bytes unchanged, every so many files of
        a long removal or a long record's reading. */
    virtual void onBytesWritten (juce::int64 bytesOfRowSoFar) = 0;

    /** Every file below `folder`, in all its sub-folders (links not entered),
        whose name matches one of `patterns` ("*.a;*.b"), ignoring case. */
    virtual juce::Array<juce::File> findFiles (const juce::File& folder, const juce::String& patterns) = 0;

    /** Runs `attempt` until it succeeds, asking after every failure with the
        text that `message` gives. False only for "Cancel Installation"; true
        once it succeeded or the user chose "Ignore". */
    bool retryAsking (const std::function<bool()>& attempt, const std::function<juce::String()>& message);
};
} // namespace engine
