/*
 * Hands this class's question to attemptAsking and reduces the outcome to a bool.
 */
#include "engine/TargetQuestions.h"

namespace engine
{
bool TargetQuestions::retryAsking (const std::function<bool()>& attempt, const std::function<juce::String()>& message)
{
    // message() runs per question, so its text can fit the latest failure.
    return attemptAsking (attempt, [&]
                          { return askRetryIgnoreCancel (message()); })
           != Attempt::cancelled;
}
} // namespace engine
