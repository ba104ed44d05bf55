#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace wizard
{
/** The installer's style: JUCE's V3 look, with message boxes drawn black on
    white, a bare black icon character, a larger layout and no drop shadow. */
class MyLookAndFeel : public juce::LookAndFeel_V3
{
public:
    MyLookAndFeel();
    ~MyLookAndFeel() override;

    /** JUCE's box, given the room for the large icon; a message that its
        lines would not show whole (a word wider than the box, such as a
        path, more lines than the screen holds above the buttons, more than
        the 2,048 characters a box keeps) goes into a field below the title
        instead, which wraps it and scrolls, the box within the screen's
        user area with its buttons below the text. */
    juce::AlertWindow* createAlertWindow (const juce::String& title,
                                          const juce::String& message,
                                          const juce::String& button1,
                                          const juce::String& button2,
                                          const juce::String& button3,
                                          juce::MessageBoxIconType iconType,
                                          int numButtons,
                                          juce::Component* associatedComponent) override;

    void drawAlertBox (juce::Graphics& g,
                       juce::AlertWindow& alert,
                       const juce::Rectangle<int>& textArea,
                       juce::TextLayout& textLayout) override;

    int getAlertBoxWindowFlags() override;

    /** The alert icon's size and rectangle for a box of this layout. */
    static int getAlertIconSize (int boundsHeight, int textAreaHeight, bool hasExtraComponents, int numButtons);
    static juce::Rectangle<int> getAlertIconRectangle (int iconSize);

    /** The room that the large icon character takes on each side of JUCE's
        layout of a box. */
    static constexpr int alertRoom = 25;

    /** Gives a box as JUCE has just laid it out the room for the large icon
        character, with the buttons moved along: once it is made, and again
        whenever JUCE lays it out anew (after a component is added). */
    static void makeRoomForIcon (juce::AlertWindow& alert);

    /** Where drawAlertBox starts the lines of a box with an icon and extra
        components, this high once given its room: right of the icon. */
    static int getAlertTextLeft (int boxHeight, int numButtons);

    /** The embedded Rubik Bold Italic, for the fallback text logo. */
    juce::Typeface::Ptr boldItalicTypeface;

private:
    /** Would `alert`, made and given its room with `message`, draw all of
        the message's lines within the box and above its buttons? */
    bool showsWhole (juce::AlertWindow& alert, const juce::String& title, const juce::String& message);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MyLookAndFeel)
};
} // namespace wizard
