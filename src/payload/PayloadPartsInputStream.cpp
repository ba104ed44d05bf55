/*
 * Presents archive parts that lie apart in memory as one seekable run of bytes. The constructor
 * adds the part sizes up into `starts`, setPosition searches these sums for the part that holds an
 * offset, and read copies from there across part borders. Both keep `position` and `currentPart`
 * in step.
 */
#include "payload/PayloadPartsInputStream.h"

#include <algorithm>

PayloadPartsInputStream::PayloadPartsInputStream (const juce::Array<PayloadPart>& partsToRead)
    : parts (partsToRead)
{
    juce::int64 total = 0;

    for (const auto& part : parts)
    {
        starts.push_back (total);
        total += (juce::int64) part.size;
    }

    // Gives `starts` one element more than there are parts, so starts.back() is the length, 0 even
    // without parts.
    starts.push_back (total);
    setPosition (0);
}

juce::int64 PayloadPartsInputStream::getTotalLength()
{
    return starts.back();
}

bool PayloadPartsInputStream::isExhausted()
{
    return position >= starts.back();
}

int PayloadPartsInputStream::read (void* destBuffer, int maxBytesToRead)
{
    auto* out = static_cast<char*> (destBuffer);
    int done = 0;

    while (done < maxBytesToRead && currentPart < parts.size())
    {
        const auto& part = parts.getReference (currentPart);
        const auto offset = (size_t) (position - starts[(size_t) currentPart]);

        if (offset >= part.size)
        {
            ++currentPart; // also steps over empty parts
            continue;
        }

        const auto n = (int) juce::jmin ((size_t) (maxBytesToRead - done), part.size - offset);
        std::memcpy (out + done, static_cast<const char*> (part.data) + offset, (size_t) n);
        done += n;
        position += n;
    }

    return done;
}

juce::int64 PayloadPartsInputStream::getPosition()
{
    return position;
}

bool PayloadPartsInputStream::setPosition (juce::int64 newPosition)
{
    position = juce::jlimit ((juce::int64) 0, starts.back(), newPosition);

    // The last part that begins at or before the position; read() steps over
    // the empty ones.
    const auto after = std::upper_bound (starts.begin(), starts.end() - 1, position);
    // Sizes 3, 0 and 5 give starts 0, 3, 3, 8: position 3 yields index 2, past the empty part.
    currentPart = juce::jmax (0, (int) (after - starts.begin()) - 1);

    if (position == starts.back())
        currentPart = parts.size();

    return true;
}
