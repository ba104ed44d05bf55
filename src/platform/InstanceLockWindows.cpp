#include "platform/InstanceLock.h"

#if JUCE_WINDOWS

    #ifndef NOMINMAX
        #define NOMINMAX
    #endif
    #ifndef WIN32_LEAN_AND_MEAN
        #define WIN32_LEAN_AND_MEAN
    #endif
    #include <windows.h>

namespace platform
{
InstanceLock::InstanceLock (const juce::String& name, const juce::File&)
{
    // A mutex's name holds no backslash after its namespace.
    const auto fullName = "Global\\" + name.replaceCharacter ('\\', ' ');
    auto* handle = ::CreateMutexW (nullptr, FALSE, fullName.toWideCharPointer());
    const auto error = ::GetLastError();

    if (handle != nullptr && error != ERROR_ALREADY_EXISTS)
    {
        mutex = handle;
        state = State::held;
        return;
    }

    if (handle != nullptr)
        ::CloseHandle (handle);

    // Denied: another user's run made it, with rights for that user alone.
    state = error == ERROR_ALREADY_EXISTS || error == ERROR_ACCESS_DENIED ? State::heldByAnotherRun : State::unavailable;
    problem = "system error " + juce::String ((int) error);
}

InstanceLock::~InstanceLock()
{
    if (mutex != nullptr)
        ::CloseHandle (mutex);
}
} // namespace platform

#endif
