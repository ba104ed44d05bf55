#pragma once

#include <juce_events/juce_events.h>

/** Dispatches the messages that are waiting (repaints, clicks, timers,
    posted calls) and returns as soon as none is left, never waiting for one:
    juce::MessageManager::runDispatchLoopUntil handles one system message per
    turn and sleeps when there is none. Does nothing once a quit was asked
    for, so that the quit message stays for the loop that ends on it, and
    returns after at most about 20 ms. Message thread only. */
void dispatchPendingMessages();
