#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace testing_support
{
/** What a box shows as text: its message (JUCE keeps it in the box's
    description, after the title), then the text of each text field added
    to it, one per line. */
inline juce::String getBoxText (const juce::AlertWindow& alert)
{
    juce::StringArray parts;
    const auto message = alert.getDescription().fromFirstOccurrenceOf (alert.getName() + ". ", false, false);

    if (message.isNotEmpty())
        parts.add (message);

    for (int i = 0; i < alert.getNumCustomComponents(); ++i)
        if (auto* field = dynamic_cast<juce::TextEditor*> (alert.getCustomComponent (i)))
            parts.add (field->getText());

    return parts.joinIntoString ("\n");
}
} // namespace testing_support
