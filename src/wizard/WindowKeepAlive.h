#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace wizard
{
/** How the window stays alive while the installer works on the message
    thread: every step runs the message loop for 50 ms, and during a long
    write what is waiting is dispatched, at most every 100 ms, with the bar
    moved by the row's bytes. Message thread only.
*/
class WindowKeepAlive
{
public:
    /** Runs the message loop for 50 ms. */
    static void runMessageLoopBriefly();

    /** Wall time spent in runMessageLoopBriefly so far, in microseconds: the
        benchmarks report it apart from the work. */
    static juce::int64 getMessageLoopMicroseconds();

    /** Dispatches the messages that are waiting (repaints, clicks, timers,
        posted calls) and returns as soon as none is left, never waiting for
        one: juce::MessageManager::runDispatchLoopUntil handles one system
        message per turn and sleeps when there is none. Does nothing once a
        quit was asked for, so that the quit message stays for the loop that
        ends on it, and returns after at most about 20 ms. */
    static void dispatchPendingMessages();

    /** A row's turn in a run begins: its share of the bar, and the bytes its
        write is measured against (0: the bar stays). */
    void beginRow (float barStart, float barEnd, juce::int64 plannedBytes);

    /** The share of the bar of the row whose turn it is. */
    float getRowStart() const { return rowStart; }

    /** After every block of the row's write, with its bytes so far: every
        100 ms at most, shows the bar's value through `showValue` and
        dispatches what is waiting. */
    void bytesWritten (juce::int64 bytesOfRowSoFar, const std::function<void (float)>& showValue);

private:
    float rowStart = 0.0f, rowEnd = 1.0f;
    juce::int64 rowBytes = 0;
    juce::uint32 lastDispatchMs = 0;
};
} // namespace wizard
