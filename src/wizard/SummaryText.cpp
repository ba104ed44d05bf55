/*
 * Builds the plain texts that tell the user what an installation will write and how much disk
 * space it takes. Lists become headed sections, and byte counts become whole megabytes before they
 * are compared or formatted.
 */
#include "wizard/SummaryText.h"

using namespace engine;

namespace wizard
{
juce::String joinLines (const juce::StringArray& lines)
{
    juce::String text;

    for (const auto& line : lines)
        text << line << "\n";

    return text;
}

juce::String formatMegabytes (juce::int64 megabytes)
{
    // Example: 999 stays "999 MB" and 1000 becomes "1.00 GB". Negative amounts stay in megabytes
    // whatever their size.
    if (megabytes > 999)
        return juce::String ((double) megabytes / 1000.0, 2) + " GB";

    return juce::String (megabytes) + " MB";
}

juce::String getInstallSummary (const juce::StringArray& directories,
                                const juce::StringArray& newFiles,
                                const juce::StringArray& existingFiles)
{
    juce::String summary;

    // An empty list leaves out its heading too. The extra line end after the list puts a blank
    // line between sections.
    if (auto text = joinLines (directories); text.isNotEmpty())
        summary << "The following directories will be created:\n"
                << text << "\n";

    if (auto text = joinLines (newFiles); text.isNotEmpty())
        summary << "The following files will be created:\n"
                << text << "\n";

    if (auto text = joinLines (existingFiles); text.isNotEmpty())
        summary << "The following files will be replaced:\n"
                << text << "\n";

    return summary;
}

juce::String getSpaceText (const SpaceByDrive& spaceByDrive, bool& notEnoughSpace)
{
    juce::String spaceText;
    // The loop only ever raises the flag, so a value left over from an earlier call has to be
    // cleared here.
    notEnoughSpace = false;

    for (const auto& [drive, space] : spaceByDrive)
    {
        // Truncating division: rounds non-negative counts up to whole megabytes.
        const auto required = (space.requiredBytes + 999999) / 1000000;
        const auto free = (space.freeBytes + 999999) / 1000000;

        if (required < 0)
        {
            spaceText << "Freed hard disk space on '" << drive << "': " << formatMegabytes (required) << "\n";
            continue;
        }

        // Compares the rounded figures that the line shows: 1,000,001 bytes needed is 2 MB,
        // 1,000,000 free is 1 MB, so this volume warns.
        if (required > free)
        {
            spaceText << "Warning!:";
            notEnoughSpace = true;
        }

        spaceText << "Required additional space on '" << drive << "': " << formatMegabytes (required)
                  << "   Free space on disk: " << formatMegabytes (free) << "\n";
    }

    return spaceText;
}
} // namespace wizard
