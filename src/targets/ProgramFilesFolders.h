#pragma once

#include <juce_core/juce_core.h>

namespace targets
{
/** The 64-bit program-files folder, for a 32-bit program under 64-bit Windows
    that was told `programFilesFolder`: that folder without " (x86)" when it
    exists, else "C:\Program Files"; empty when the folder holds no "(x86)"
    (the marker is looked for case-sensitively, removed ignoring case). */
juce::String getProgramFiles64Folder (const juce::String& programFilesFolder);
} // namespace targets
