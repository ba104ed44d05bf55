#pragma once

#include <juce_core/juce_core.h>

namespace platform
{
/** Keeps a second run of the installer of one product from starting while
    a first one lives: two runs writing and removing the same files at once
    leave neither's files whole. Under Windows a named mutex in the Global
    namespace (an elevated run writes folders that every user shares, so a
    run in another user's session counts too); elsewhere an exclusive flock
    on a lock file. The system lets go of both when the process ends,
    however it ends, so a killed run never blocks the next. Held until this
    object goes.
*/
class InstanceLock
{
public:
    enum class State
    {
        held, // this run holds it
        heldByAnotherRun,
        unavailable // the lock could not be made at all; `problem` says why
    };

    /** `name` identifies the product for every user (the mutex's name, any
        backslash in it made a space); `lockFile` is the file locked where
        there are no named mutexes, created with its folder when missing. */
    InstanceLock (const juce::String& name, const juce::File& lockFile);
    ~InstanceLock();

    State getState() const noexcept { return state; }
    const juce::String& getProblem() const noexcept { return problem; }

private:
    State state = State::unavailable;
    juce::String problem;

#if JUCE_WINDOWS
    void* mutex = nullptr;
#else
    int descriptor = -1;
#endif

    JUCE_DECLARE_NON_COPYABLE (InstanceLock)
};
} // namespace platform
