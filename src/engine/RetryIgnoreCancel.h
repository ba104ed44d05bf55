#pragma once

#include <functional>

namespace engine
{
/** The answers to the one question about a file that could not be written
    or removed: what the engine asks through its caller. */
enum class RetryIgnoreCancel
{
    cancel, // "Cancel Installation", also Escape and a box closed by a quit
    retry,
    ignore
};

/** How attemptAsking ended. */
enum class Attempt
{
    succeeded,
    ignored,
    cancelled
};

/** Runs `attempt` until it succeeds, putting the question (`ask`) after
    every failure: "Retry" runs it again, "Ignore" and "Cancel Installation"
    end it. The one loop behind every such question of the engine. */
Attempt attemptAsking (const std::function<bool()>& attempt, const std::function<RetryIgnoreCancel()>& ask);
} // namespace engine
