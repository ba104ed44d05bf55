#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace wizard
{
/** Read-only, wrapping text in a box's message font, for a box's own text
    fields. The keys stay with the box: Return, Escape and the buttons'
    letters answer it as they did before it held fields. A field breaks a
    word longer than its width (a path) where it must, which the lines of a
    box's own message never do. */
void setUpBoxField (juce::TextEditor& field, const juce::String& text, const juce::Font& font, bool scrolls);

/** Adds the fields below the box's title, in order: each whole, but the one
    that scrolls at most half the screen high, so that the box with its
    buttons below the text stays within the screen's user area. Left to the
    box to own or not. */
void addBoxFields (juce::AlertWindow& alert, const std::vector<juce::TextEditor*>& fields, juce::TextEditor* scrolling, int numButtons);
} // namespace wizard
