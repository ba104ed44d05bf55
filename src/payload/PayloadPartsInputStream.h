#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** One stored piece of the product archive, as the build laid it into the
    executable's read-only data. */
struct PayloadPart
{
    const void* data;
    size_t size;
};

/** A seekable stream over the stored parts of the product archive, read in
    their order as one run of bytes. Nothing is copied: the parts must
    outlive the stream. Not thread-safe; the ZIP reader that owns one locks
    around every seek and read.
*/
class PayloadPartsInputStream : public juce::InputStream
{
public:
    explicit PayloadPartsInputStream (const juce::Array<PayloadPart>& parts);

    juce::int64 getTotalLength() override;
    bool isExhausted() override;
    int read (void* destBuffer, int maxBytesToRead) override;
    juce::int64 getPosition() override;
    bool setPosition (juce::int64 newPosition) override;

private:
    juce::Array<PayloadPart> parts;
    std::vector<juce::int64> starts; // where each part begins in the whole, and the total at the end
    juce::int64 position = 0;
    int currentPart = 0; // the part that holds `position`, or parts.size() at the end

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PayloadPartsInputStream)
};
