#include "wizard/WindowKeepAlive.h"

// The function below is JUCE's own and not in its headers: declared here as
// JUCE 7.0.5 defines it. Another JUCE may have renamed it or changed what it
// returns; check it there before moving this version on.
static_assert (JUCE_MAJOR_VERSION == 7 && JUCE_MINOR_VERSION == 0 && JUCE_BUILDNUMBER == 5,
               "dispatchNextMessageOnSystemQueue is declared as JUCE 7.0.5 has it");

namespace juce
{
// What runDispatchLoopUntil calls for each turn (juce_linux_Messaging.cpp,
// juce_win32_Messaging.cpp): true when it dispatched something. On Linux one
// call handles everything that is ready, on Windows one message.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace wizard
{
namespace
{
juce::int64 messageLoopTicks = 0; // message thread only
} // namespace

void WindowKeepAlive::runMessageLoopBriefly()
{
    const auto start = juce::Time::getHighResolutionTicks();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    messageLoopTicks += juce::Time::getHighResolutionTicks() - start;
}

juce::int64 WindowKeepAlive::getMessageLoopMicroseconds()
{
    return messageLoopTicks * 1000000 / juce::Time::getHighResolutionTicksPerSecond();
}

void WindowKeepAlive::dispatchPendingMessages()
{
    auto* messageManager = juce::MessageManager::getInstance();
    jassert (messageManager->isThisTheMessageThread());

    // Bounded: a timer or a message that posts another keeps the queue full.
    const auto deadline = juce::Time::getMillisecondCounter() + 20;

    while (! messageManager->hasStopMessageBeenSent() && juce::Time::getMillisecondCounter() < deadline)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            break;
}

void WindowKeepAlive::beginRow (float barStart, float barEnd, juce::int64 plannedBytes)
{
    rowStart = barStart;
    rowEnd = barEnd;
    rowBytes = plannedBytes;
    lastDispatchMs = juce::Time::getMillisecondCounter();
}

void WindowKeepAlive::bytesWritten (juce::int64 bytesOfRowSoFar, const std::function<void (float)>& showValue)
{
    // Every block of a write comes here; the window needs far fewer turns.
    const auto now = juce::Time::getMillisecondCounter();

    if (now - lastDispatchMs < 100)
        return;

    lastDispatchMs = now;

    if (rowBytes > 0)
    {
        const auto done = juce::jlimit (0.0, 1.0, (double) bytesOfRowSoFar / (double) rowBytes);
        showValue (rowStart + (rowEnd - rowStart) * (float) done);
    }

    dispatchPendingMessages();
}
} // namespace wizard
