#pragma once

#include <juce_core/juce_core.h>

namespace engine
{
/** Deletes `file`, a folder with everything below it: each item is made
    deletable first (platform::allowDeletion), and links are deleted as
    links, never entered. False when anything is left. */
bool deleteTree (const juce::File& file);
} // namespace engine
