#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

namespace platform
{
/** An unbuffered juce::OutputStream over a file that AnchoredFolder created
    and opened for writing: each write goes straight to the system, and one
    that does not store every byte returns false. Owns the descriptor (under
    Windows the HANDLE) and closes it.
*/
class CreatedFileStream : public juce::OutputStream
{
public:
    explicit CreatedFileStream (std::intptr_t nativeHandle);
    ~CreatedFileStream() override;

    bool write (const void* data, size_t numBytes) override;
    void flush() override {}
    juce::int64 getPosition() override { return position; }
    bool setPosition (juce::int64) override { return false; }

    /** The system's words for the first write that failed, or "". */
    const juce::String& getErrorMessage() const { return error; }

private:
    std::intptr_t native;
    juce::int64 position = 0;
    juce::String error;

    JUCE_DECLARE_NON_COPYABLE (CreatedFileStream)
};
} // namespace platform
