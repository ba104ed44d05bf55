/*
 * Gives message boxes the installer's look and a layout with room for an oversized icon. Creating
 * and drawing a box depend on each other: createAlertWindow lets JUCE lay the box out, enlarges it
 * with makeRoomForIcon, then asks showsWhole whether drawAlertBox would cut the message, and if so
 * builds a second box that holds the message in a text field. The icon is measured through
 * getAlertIconSize for both, and the offsets used in measuring (1 for the outline, 30 from the
 * top, alertRoom) must agree with those used in drawing. Whoever changes one has to change the
 * other.
 */
#include "wizard/MyLookAndFeel.h"

#include "wizard/BoxFields.h"

#include <cmath>

namespace wizard
{
extern "C"
{
    // Embedded by the build (cmake/gui-layers.cmake).
    extern const char RubikBoldItalic_goo_ttf[];
    extern const int RubikBoldItalic_goo_ttfSize;
}

MyLookAndFeel::MyLookAndFeel()
{
    // drawAlertBox reads the AlertWindow colours back through findColour, which comes here when
    // the box has none of its own.
    setColour (juce::AlertWindow::backgroundColourId, juce::Colour (0xFFFFFFFF));
    setColour (juce::AlertWindow::outlineColourId, juce::Colour (0xFF000000));
    setColour (juce::AlertWindow::textColourId, juce::Colour (0xFF000000));
    setColour (juce::ComboBox::outlineColourId, juce::Colour (0xFF000000));

    boldItalicTypeface = juce::Typeface::createSystemTypefaceFor (RubikBoldItalic_goo_ttf,
                                                                  (size_t) RubikBoldItalic_goo_ttfSize);
}

MyLookAndFeel::~MyLookAndFeel()
{
    boldItalicTypeface = nullptr;
}

namespace
{
/** A field that its box owns: JUCE's boxes own only what they make. Kept in
    the box's properties, which go after the box has let go of its children. */
struct OwnedField : public juce::ReferenceCountedObject
{
    juce::TextEditor field;
};
} // namespace

juce::AlertWindow* MyLookAndFeel::createAlertWindow (const juce::String& title,
                                                     const juce::String& message,
                                                     const juce::String& button1,
                                                     const juce::String& button2,
                                                     const juce::String& button3,
                                                     juce::MessageBoxIconType iconType,
                                                     int numButtons,
                                                     juce::Component* associatedComponent)
{
    // JUCE hands over a raw pointer that the caller owns. The unique_ptr holds it up to release(),
    // so a box rejected below is deleted by reset().
    std::unique_ptr<juce::AlertWindow> alert (LookAndFeel_V3::createAlertWindow (title, message, button1, button2, button3, iconType, numButtons, associatedComponent));
    makeRoomForIcon (*alert);

    if (message.isEmpty() || showsWhole (*alert, title, message))
        return alert.release();

    alert.reset (LookAndFeel_V3::createAlertWindow (title, {}, button1, button2, button3, iconType, numButtons, associatedComponent));
    makeRoomForIcon (*alert);

    juce::ReferenceCountedObjectPtr<OwnedField> owned (new OwnedField());
    // The property takes a counted reference, so the field lives on when `owned` goes out of scope
    // at the return.
    alert->getProperties().set ("messageField", owned.get());
    setUpBoxField (owned->field, message, getAlertWindowMessageFont(), true);
    addBoxFields (*alert, { &owned->field }, &owned->field, numButtons);
    return alert.release();
}

bool MyLookAndFeel::showsWhole (juce::AlertWindow& alert, const juce::String& title, const juce::String& message)
{
    // The box keeps only the message's first 2,048 characters.
    if (message.length() > 2048)
        return false;

    // The lines as JUCE's layout of the box breaks them (AlertWindow::updateLayout):
    // at spaces only, balanced, at most this wide.
    const auto font = getAlertWindowMessageFont();
    const auto widest = juce::jmax (font.getStringWidth (message), font.getStringWidth (title));
    // Example: a message 2,500 pixels wide on one line, in a font 16 high, gives sqrt (16 * 2500)
    // = 200 and so a wrap width of 300 + 400 = 700, unless 70 percent of the monitor's width is
    // less.
    const auto balanced = (int) std::sqrt (font.getHeight() * (float) widest);
    const auto wrapWidth = juce::jmin (300 + balanced * 2, (int) ((float) alert.getParentMonitorArea().getWidth() * 0.7f));

    juce::AttributedString text;
    text.append (title, getAlertWindowTitleFont());
    text.append ("\n\n" + message, font);
    juce::TextLayout lines;
    lines.createLayoutWithBalancedLineLengths (text, (float) wrapWidth);

    // Where drawAlertBox puts them: right of the icon, from 30 pixels down,
    // with a margin on the right clear of the outline.
    const auto h = alert.getHeight();
    // No field has been added to the box at this point, hence false for the extra components.
    const auto iconSpace = alert.getAlertType() == juce::MessageBoxIconType::NoIcon
                               ? 0
                               : getAlertIconSize (h - 2, h - 2 * alertRoom - 10, false, alert.getNumButtons());
    const auto right = 1.0f + (float) iconSpace + lines.getWidth();
    const auto bottom = 30.0f + lines.getHeight();

    // Starts at the bottom edge, so that a box without buttons is measured against its own height.
    auto buttonsTop = h;

    for (auto* child : alert.getChildren())
        if (dynamic_cast<juce::TextButton*> (child) != nullptr)
            buttonsTop = juce::jmin (buttonsTop, child->getY());

    // The lines must end 10 pixels or more before the right edge, and text that just touches the
    // top of the buttons counts as not fitting.
    return right <= (float) (alert.getWidth() - 10) && bottom < (float) buttonsTop;
}

// Adds to whatever bounds the box has, so a second call without a new layout by JUCE in between
// would enlarge it twice. Example: a 400 x 150 box with a button at (150, 110) becomes 450 x 200
// with the button at (175, 150). Children other than text buttons keep their positions.
void MyLookAndFeel::makeRoomForIcon (juce::AlertWindow& alert)
{
    // 50 pixels more about the centre that JUCE chose, with the buttons moved
    // along.
    alert.setBounds (alert.getBounds().expanded (alertRoom));

    for (auto* child : alert.getChildren())
        if (dynamic_cast<juce::TextButton*> (child) != nullptr)
            child->setTopLeftPosition (child->getX() + alertRoom, child->getY() + 40);
}

// Example: a box 120 high gets an icon of min (130, 138, 60 + 50) = 110, so its text starts at
// 111.
int MyLookAndFeel::getAlertTextLeft (int boxHeight, int numButtons)
{
    // As drawAlertBox measures the icon: within the outline, and beside the
    // text area that JUCE laid out (its height less JUCE's edge gap of 10).
    return 1 + getAlertIconSize (boxHeight - 2, boxHeight - 2 * alertRoom - 10, true, numButtons);
}

// At most 130, and in a low box 20 more than the height within the outline: 90 gives 110. Extra
// components or a third button make the text area a further limit.
int MyLookAndFeel::getAlertIconSize (int boundsHeight, int textAreaHeight, bool hasExtraComponents, int numButtons)
{
    auto size = juce::jmin (130, boundsHeight + 20);

    if (hasExtraComponents || numButtons > 2)
        size = juce::jmin (size, textAreaHeight + 50);

    return size;
}

// The square begins a tenth of its size above and left of the box, so the clip in drawAlertBox
// trims it: 130 gives -13. The integer division drops the fraction, so 95 gives -9.
juce::Rectangle<int> MyLookAndFeel::getAlertIconRectangle (int iconSize)
{
    return { iconSize / -10, iconSize / -10, iconSize, iconSize };
}

void MyLookAndFeel::drawAlertBox (juce::Graphics& g,
                                  juce::AlertWindow& alert,
                                  const juce::Rectangle<int>& textArea,
                                  juce::TextLayout& textLayout)
{
    const auto w = alert.getWidth();
    const auto h = alert.getHeight();

    g.setColour (alert.findColour (juce::AlertWindow::outlineColourId));
    g.drawRoundedRectangle (0.0f, 0.0f, (float) w, (float) h, 4.0f, 2.0f);

    const juce::Rectangle<int> bounds (1, 1, juce::jmax (0, w - 2), juce::jmax (0, h - 2));
    // From here on nothing can paint over the outline just drawn; what reaches beyond it is cut
    // off.
    g.reduceClipRegion (bounds);

    g.setColour (alert.findColour (juce::AlertWindow::backgroundColourId));
    g.fillRoundedRectangle (bounds.toFloat(), 4.0f);

    const auto iconSize = getAlertIconSize (bounds.getHeight(), textArea.getHeight(), alert.containsAnyExtraComponents(), alert.getNumButtons());
    const auto iconRect = getAlertIconRectangle (iconSize);
    // Stays 0 without an icon, so the text then starts at the left edge. showsWhole makes the same
    // distinction.
    auto iconSpace = 0;

    if (alert.getAlertType() != juce::MessageBoxIconType::NoIcon)
    {
        const char* character = alert.getAlertType() == juce::MessageBoxIconType::WarningIcon ? "!"
                                : alert.getAlertType() == juce::MessageBoxIconType::InfoIcon  ? "i"
                                                                                              : "?";
        juce::GlyphArrangement glyphs;
        glyphs.addFittedText (juce::Font ((float) iconSize * 0.9f, juce::Font::bold), character, (float) iconRect.getX(), (float) iconRect.getY(), (float) iconRect.getWidth(), (float) iconRect.getHeight(), juce::Justification::centred, 0, 0.0f);
        juce::Path icon;
        glyphs.createPath (icon);

        g.setColour (alert.findColour (juce::AlertWindow::textColourId));
        g.fillPath (icon);
        iconSpace = iconSize;
    }

    g.setColour (alert.findColour (juce::AlertWindow::textColourId));
    // The rectangle keeps the full inner width although it starts right of the icon, so with an
    // icon its right end lies beyond the clip. Lines that reach there would be cut, which is what
    // showsWhole tests `right` for.
    textLayout.draw (g, juce::Rectangle<float> ((float) (1 + iconSpace), 30.0f, (float) bounds.getWidth(), (float) (bounds.getHeight() - getAlertWindowButtonHeight() - 20)));
}

int MyLookAndFeel::getAlertBoxWindowFlags()
{
    // With windowHasDropShadow left out of the flags, the window asks for no shadow.
    return juce::ComponentPeer::windowAppearsOnTaskbar;
}
} // namespace wizard
