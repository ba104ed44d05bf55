#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The installer's style: JUCE's V3 look, with message boxes drawn black on
    white, a bare black icon character, a larger layout and no drop shadow. */
class MyLookAndFeel : public juce::LookAndFeel_V3
{
public:
    MyLookAndFeel();
    ~MyLookAndFeel() override;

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

    /** The embedded Rubik Bold Italic, for the fallback text logo. */
    juce::Typeface::Ptr boldItalicTypeface;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MyLookAndFeel)
};
