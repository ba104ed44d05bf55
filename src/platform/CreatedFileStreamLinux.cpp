/*
 * Passes a block of bytes to the descriptor in as many system calls as it takes, moving the
 * position on by what each one stored.
 */
#include "platform/CreatedFileStream.h"

#if ! JUCE_WINDOWS

    #include <cerrno>
    #include <cstring>
    #include <unistd.h>

namespace platform
{
CreatedFileStream::CreatedFileStream (std::intptr_t nativeHandle) : native (nativeHandle) {}

CreatedFileStream::~CreatedFileStream()
{
    ::close ((int) native);
}

bool CreatedFileStream::write (const void* data, size_t numBytes)
{
    const auto* bytes = static_cast<const char*> (data);

    while (numBytes > 0)
    {
        const auto written = ::write ((int) native, bytes, numBytes);

        // A signal came before any byte was stored, so the same bytes are tried again.
        if (written < 0 && errno == EINTR)
            continue;

        if (written <= 0)
        {
            if (error.isEmpty())
                error = written < 0 ? juce::String (std::strerror (errno)) : juce::String ("No byte was written");

            return false;
        }

        // If 300 of 1000 bytes were stored, the next turn sends 700 from offset 300.
        bytes += written;
        numBytes -= (size_t) written;
        position += written;
    }

    return true;
}
} // namespace platform

#endif
