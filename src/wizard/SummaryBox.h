#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace wizard
{
/** Where a summary box shows the space lines. */
enum class SpaceLines
{
    aboveSummary,
    belowSummary
};

/** What a summary box shows: `summary` whole, and `spaceLines` above or
    below it. */
struct SummaryBoxContent
{
    juce::MessageBoxIconType iconType;
    juce::String title, summary, spaceLines;
    SpaceLines place;
    juce::String button1, button2 = {}; // no second button when empty
};

/** A modal box that shows the summary whole, in a read-only, word-wrapping
    text field of bounded height with a scroll bar, and the space lines
    above or below it, wrapped and always in view. A box's own message holds
    only 2,048 characters and draws lines wider than the box cut off, which
    hid the space lines after a long summary. Returns what JUCE's boxes
    return: 1 for the first of two buttons; 0 for the second, for a lone
    button and for closing the box. */
int showSummaryBox (const SummaryBoxContent& content);
} // namespace wizard
