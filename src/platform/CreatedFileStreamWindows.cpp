/*
 * Passes a block of bytes to the HANDLE in pieces until all are stored or one call fails, and
 * keeps the system's message for the first failure.
 */
#include "platform/CreatedFileStream.h"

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
namespace
{
// Call it straight after the failed call: the error code is per thread, and another system call
// may overwrite it.
juce::String describeLastError()
{
    const auto code = ::GetLastError();
    WCHAR text[512] = {};

    if (code == 0 || ::FormatMessageW (FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text, 512, nullptr) == 0)
        return "No byte was written";

    return juce::String (text).trim();
}
} // namespace

CreatedFileStream::CreatedFileStream (std::intptr_t nativeHandle) : native (nativeHandle) {}

CreatedFileStream::~CreatedFileStream()
{
    ::CloseHandle (reinterpret_cast<HANDLE> (native));
}

bool CreatedFileStream::write (const void* data, size_t numBytes)
{
    const auto* bytes = static_cast<const char*> (data);

    while (numBytes > 0)
    {
        // WriteFile counts in 32 bits, so a piece is at most 1 GiB: 2.5 GiB goes out as 1, 1 and
        // 0.5.
        const auto chunk = (DWORD) juce::jmin (numBytes, (size_t) (1 << 30));
        DWORD written = 0;

        if (! ::WriteFile (reinterpret_cast<HANDLE> (native), bytes, chunk, &written, nullptr) || written == 0)
        {
            if (error.isEmpty())
                error = describeLastError();

            return false;
        }

        bytes += written;
        numBytes -= written;
        position += written;
    }

    return true;
}
} // namespace platform

#endif
