#pragma once

#include <juce_core/juce_core.h>

/** Replaces `file` with `size` bytes through a hidden temporary file beside
    it, like juce::File::replaceWithData, but only when every byte reached
    the disk: JUCE's version ignores a failed write and then moves a
    truncated file over the target (seen on a full volume). Zero bytes
    delete the file. The target keeps its previous state on failure. */
bool writeWholeFile (const juce::File& file, const void* data, size_t size);
