#pragma once

#include <juce_core/juce_core.h>

namespace testing_support
{
/** A small tmpfs mounted at a fresh folder, for faults that only a real
    file system shows to root: a full volume, a read-only one. Check
    `mounted` and skip the test where the machine allows no mounts. */
class ScopedMount
{
public:
    explicit ScopedMount (const juce::File& at, int kilobytes = 256);
    ~ScopedMount();

    bool remount (bool readOnly);

    /** Fills the volume until a write fails, then frees `kilobytesFree`. */
    void fill (int kilobytesFree = 0);

    juce::File folder;
    bool mounted = false;
};
} // namespace testing_support
