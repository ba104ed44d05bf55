/*
 * Repeats a failing step for as long as the user answers "Retry".
 */
#include "engine/TargetQuestions.h"

bool TargetQuestions::retryAsking (const std::function<bool()>& attempt, const std::function<juce::String()>& message)
{
    while (! attempt())
    {
        const auto answer = askRetryIgnoreCancel (message());

        // Callers see the same result as success, so removeExisting rechecks the target.
        if (answer == RetryIgnoreCancel::ignore)
            return true;

        if (answer == RetryIgnoreCancel::cancel)
            return false;
    }

    return true;
}
