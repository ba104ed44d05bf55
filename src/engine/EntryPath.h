#pragma once

#include <juce_core/juce_core.h>

/** Is this path of an archive entry, relative to its destination, one that
    stays inside the destination? Both "/" and "\" count as separators, so a
    backslash cannot hide a ".." part, an absolute path or a drive letter. */
bool isSafeEntryPath (const juce::String& relativePath);
