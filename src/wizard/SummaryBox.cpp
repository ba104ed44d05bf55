/*
 * Shows a modal box whose texts sit in fields instead of in the box's own message, in the order
 * that the content asks for, and returns the button's result.
 */
#include "wizard/SummaryBox.h"

#include "wizard/BoxFields.h"

#include <vector>

namespace wizard
{
int showSummaryBox (const SummaryBoxContent& content)
{
    auto& lookAndFeel = juce::LookAndFeel::getDefaultLookAndFeel();
    const auto numButtons = content.button2.isEmpty() ? 1 : 2;
    const auto font = lookAndFeel.getAlertWindowMessageFont();

    // Declared first: the box lets go of its fields as it goes.
    juce::TextEditor summaryField, spaceField;
    std::unique_ptr<juce::AlertWindow> alert (lookAndFeel.createAlertWindow (content.title, {}, content.button1, content.button2, {}, content.iconType, numButtons, nullptr));

    // Trimmed first, so that a text of nothing but line ends counts as empty below and gets no
    // field.
    setUpBoxField (summaryField, content.summary.trimEnd(), font, true);
    setUpBoxField (spaceField, content.spaceLines.trimEnd(), font, false);

    std::vector<juce::TextEditor*> fields;
    auto* first = content.place == SpaceLines::aboveSummary ? &spaceField : &summaryField;
    auto* second = first == &spaceField ? &summaryField : &spaceField;

    for (auto* field : { first, second })
        if (field->getText().isNotEmpty())
            fields.push_back (field);

    if (! fields.empty())
        addBoxFields (*alert, fields, &summaryField, numButtons);

    // Blocks until the box is closed, so the local fields outlive their use.
    return alert->runModalLoop();
}
} // namespace wizard
