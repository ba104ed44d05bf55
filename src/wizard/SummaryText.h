#pragma once

#include "engine/SpaceByDrive.h"

namespace wizard
{
/** Each string followed by "\n". */
juce::String joinLines (const juce::StringArray& lines);

/** "999 MB", "-12 MB", or above 999 MB gigabytes with two decimals: "1.50 GB". */
juce::String formatMegabytes (juce::int64 megabytes);

/** The directories and files that an installation creates and replaces. */
juce::String getInstallSummary (const juce::StringArray& directories,
                                const juce::StringArray& newFiles,
                                const juce::StringArray& existingFiles);

/** One line per volume, in key order; sets `notEnoughSpace` when a volume
    needs more whole megabytes than it has. */
juce::String getSpaceText (const engine::SpaceByDrive& spaceByDrive, bool& notEnoughSpace);
} // namespace wizard
