#include "wizard/PendingMessages.h"

namespace juce
{
// What runDispatchLoopUntil calls for each turn (juce_linux_Messaging.cpp,
// juce_win32_Messaging.cpp): true when it dispatched something. On Linux one
// call handles everything that is ready, on Windows one message.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

void dispatchPendingMessages()
{
    auto* messageManager = juce::MessageManager::getInstance();
    jassert (messageManager->isThisTheMessageThread());

    // Bounded: a timer or a message that posts another keeps the queue full.
    const auto deadline = juce::Time::getMillisecondCounter() + 20;

    while (! messageManager->hasStopMessageBeenSent() && juce::Time::getMillisecondCounter() < deadline)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            break;
}
