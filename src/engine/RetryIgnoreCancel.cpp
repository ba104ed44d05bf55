/*
 * Calls attempt at least once and ask only after a failure; retry has no branch of its own and
 * simply loops again.
 */
#include "engine/RetryIgnoreCancel.h"

namespace engine
{
Attempt attemptAsking (const std::function<bool()>& attempt, const std::function<RetryIgnoreCancel()>& ask)
{
    while (! attempt())
    {
        const auto answer = ask();

        if (answer == RetryIgnoreCancel::ignore)
            return Attempt::ignored;

        if (answer == RetryIgnoreCancel::cancel)
            return Attempt::cancelled;
    }

    return Attempt::succeeded;
}
} // namespace engine
