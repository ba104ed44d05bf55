#include "wizard/BoxFields.h"

#include "wizard/MyLookAndFeel.h"

#include <cmath>

namespace wizard
{
namespace
{
/** The height that shows all of the field's text at this width. */
int getWholeTextHeight (juce::TextEditor& field, int width)
{
    field.setSize (width, field.getHeight());
    return field.getTextHeight() + field.getBorder().getTopAndBottom() + 2;
}
} // namespace

void setUpBoxField (juce::TextEditor& field, const juce::String& text, const juce::Font& font, bool scrolls)
{
    field.setMultiLine (true, true);
    field.setReadOnly (true);
    field.setScrollbarsShown (scrolls);
    field.setCaretVisible (false);
    field.setWantsKeyboardFocus (false);
    field.setMouseClickGrabsKeyboardFocus (false);
    field.setFont (font);
    field.setText (text, false);
}

void addBoxFields (juce::AlertWindow& alert, const std::vector<juce::TextEditor*>& fields, juce::TextEditor* scrolling, int numButtons)
{
    auto& lookAndFeel = alert.getLookAndFeel();
    const auto font = lookAndFeel.getAlertWindowMessageFont();
    const auto line = (int) std::ceil (font.getHeight());

    // MyLookAndFeel gives JUCE's layout room for its large icon on each side
    // and starts the title right of the icon; the fields line up with it.
    const auto ours = dynamic_cast<MyLookAndFeel*> (&lookAndFeel) != nullptr;
    const auto room = ours ? MyLookAndFeel::alertRoom : 0;
    const auto screen = alert.getParentMonitorArea();
    const auto laidOutWidth = alert.getWidth() - 2 * room;
    const auto laidOutHeight = alert.getHeight() - 2 * room;

    // As wide as the longest line asks, with the icon, the margins and the
    // scroll bar, up to the 70 % of the screen that JUCE allows a box; JUCE
    // makes a box 5/4 as wide as a component added to it.
    auto longestLine = 0.0f;

    for (auto* field : fields)
        for (const auto& l : juce::StringArray::fromLines (field->getText()))
            longestLine = juce::jmax (longestLine, font.getStringWidthFloat (l));

    const auto widest = juce::jmax (laidOutWidth, (int) ((float) screen.getWidth() * 0.7f));
    const auto addedWidth = (juce::jlimit (laidOutWidth, widest, (int) longestLine + 200) * 4) / 5;

    const auto addAll = [&] (const std::vector<int>& heights)
    {
        while (alert.getNumCustomComponents() > 0)
            alert.removeCustomComponent (0);

        for (size_t i = 0; i < fields.size(); ++i)
        {
            fields[i]->setSize (addedWidth, heights[i]);
            alert.addCustomComponent (fields[i]);
        }

        if (ours)
            MyLookAndFeel::makeRoomForIcon (alert); // JUCE's new layout took it away
    };

    // Laid out once to learn the box's width; the heights follow from it,
    // and the second layout keeps that width.
    addAll (std::vector<int> (fields.size(), line));

    const auto left = ours ? MyLookAndFeel::getAlertTextLeft (alert.getHeight(), numButtons) : fields[0]->getX();
    const auto width = ours ? alert.getWidth() - left - room : addedWidth;
    std::vector<int> heights;

    // JUCE keeps a box 50 pixels short of the screen's height and puts 10
    // pixels above each component.
    auto onScreen = screen.getHeight() - 50 - 2 * room - laidOutHeight;

    for (auto* field : fields)
    {
        heights.push_back (getWholeTextHeight (*field, width));
        onScreen -= 10 + (field == scrolling ? 0 : heights.back());
    }

    for (size_t i = 0; i < fields.size(); ++i)
        if (fields[i] == scrolling)
            heights[i] = juce::jmin (heights[i], juce::jmax (3 * line, juce::jmin (onScreen, screen.getHeight() / 2)));

    addAll (heights);

    for (auto* field : fields)
        field->setBounds (left, field->getY(), width, field->getHeight());
}
} // namespace wizard
