#include "support/TestSupport.h"

namespace
{
/** Makes `lookAndFeel` the default for the test's lifetime, as the
    application does, so that alert windows lay themselves out with it. */
struct ScopedDefaultLookAndFeel
{
    explicit ScopedDefaultLookAndFeel (juce::LookAndFeel& lookAndFeel) { juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel); }
    ~ScopedDefaultLookAndFeel() { juce::LookAndFeel::setDefaultLookAndFeel (nullptr); }
};

/** The box of dark pixels in `image`, leaving out a margin where the
    outline is drawn. */
juce::Rectangle<int> inkBounds (const juce::Image& image, int margin, int fromX = 0)
{
    juce::Rectangle<int> ink;
    bool any = false;

    for (int y = margin; y < image.getHeight() - margin; ++y)
    {
        for (int x = juce::jmax (margin, fromX); x < image.getWidth() - margin; ++x)
        {
            if (image.getPixelAt (x, y).getBrightness() < 0.5f)
            {
                const juce::Rectangle<int> pixel (x, y, 1, 1);
                ink = any ? ink.getUnion (pixel) : pixel;
                any = true;
            }
        }
    }

    return ink;
}

/** Within a rounding step of `expected` and all but opaque. */
bool isSolid (juce::Colour c, juce::Colour expected)
{
    return c.getAlpha() > 0xF0 && std::abs (c.getBrightness() - expected.getBrightness()) < 0.02f;
}

bool allGrey (const juce::Image& image)
{
    for (int y = 0; y < image.getHeight(); ++y)
    {
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto c = image.getPixelAt (x, y);

            if (c.getRed() != c.getGreen() || c.getGreen() != c.getBlue())
                return false;
        }
    }

    return true;
}

/** drawAlertBox on a box of this size and button count, into an image. */
juce::Image drawBox (MyLookAndFeel& lookAndFeel, juce::MessageBoxIconType icon, int height, int numButtons, const juce::Rectangle<int>& textArea, juce::TextLayout& layout)
{
    juce::AlertWindow alert ({}, {}, icon);
    alert.setLookAndFeel (&lookAndFeel);

    for (int i = 0; i < numButtons; ++i)
        alert.addButton ("B" + juce::String (i), i);

    alert.setSize (400, height);

    juce::Image image (juce::Image::ARGB, alert.getWidth(), alert.getHeight(), true);
    juce::Graphics g (image);
    lookAndFeel.drawAlertBox (g, alert, textArea, layout);
    return image;
}
} // namespace

TEST (LookAndFeel, AlertIconGeometry)
{
    struct Case
    {
        int boundsHeight, textAreaHeight;
        bool extraComponents;
        int numButtons;
        int size;
        juce::Rectangle<int> rectangle;
    };
    const Case cases[] = {
        { 110, 40, false, 2, 130, { -13, -13, 130, 130 } }, // a box 112 px high
        { 300, 40, false, 1, 130, { -13, -13, 130, 130 } },
        { 58, 40, false, 2, 78, { -7, -7, 78, 78 } }, // a box 60 px high
        { 55, 40, false, 0, 75, { -7, -7, 75, 75 } }, // -7.5 goes towards zero
        { 110, 40, false, 3, 90, { -9, -9, 90, 90 } }, // three buttons: text area + 50
        { 110, 100, false, 3, 130, { -13, -13, 130, 130 } },
        { 110, 30, true, 1, 80, { -8, -8, 80, 80 } }, // extra components
        { 40, 50, true, 3, 60, { -6, -6, 60, 60 } }, // the height still limits it
    };

    for (const auto& c : cases)
    {
        const auto size = MyLookAndFeel::getAlertIconSize (c.boundsHeight, c.textAreaHeight, c.extraComponents, c.numButtons);
        EXPECT_EQ (size, c.size) << c.boundsHeight << " " << c.numButtons;
        EXPECT_EQ (MyLookAndFeel::getAlertIconRectangle (size), c.rectangle) << size;
    }
}

TEST (LookAndFeel, AlertBoxDrawsABareIconCharacterAndTheFrame)
{
    MyLookAndFeel lookAndFeel;
    juce::TextLayout noText;

    struct Case
    {
        juce::MessageBoxIconType icon;
        int height, numButtons, textAreaHeight;
        int iconSize; // 0: no icon
    };
    const Case cases[] = {
        { juce::MessageBoxIconType::InfoIcon, 112, 2, 60, 130 },
        { juce::MessageBoxIconType::WarningIcon, 160, 1, 60, 130 },
        { juce::MessageBoxIconType::QuestionIcon, 60, 2, 60, 78 },
        { juce::MessageBoxIconType::QuestionIcon, 160, 3, 40, 90 },
        { juce::MessageBoxIconType::NoIcon, 112, 2, 60, 0 },
    };

    for (const auto& c : cases)
    {
        const auto image = drawBox (lookAndFeel, c.icon, c.height, c.numButtons, { 10, 10, 380, c.textAreaHeight }, noText);
        const auto w = image.getWidth(), h = image.getHeight();
        SCOPED_TRACE (juce::String ((int) c.icon) + " " + juce::String (h));

        // Black on white only: JUCE's coloured icon shapes are not drawn.
        EXPECT_TRUE (allGrey (image));
        for (auto edge : { juce::Point<int> (w / 2, 0), juce::Point<int> (w - 1, h / 2), juce::Point<int> (w / 2, h - 1) })
            EXPECT_TRUE (isSolid (image.getPixelAt (edge.x, edge.y), juce::Colours::black)) << edge.toString();

        EXPECT_TRUE (isSolid (image.getPixelAt (w - 20, h / 2), juce::Colours::white));

        const auto ink = inkBounds (image, 3);

        if (c.iconSize == 0)
        {
            EXPECT_TRUE (ink.isEmpty()) << ink.toString();
            continue;
        }

        // The character fills most of its square and is centred in it.
        const auto square = MyLookAndFeel::getAlertIconRectangle (c.iconSize);
        EXPECT_TRUE (square.contains (ink)) << ink.toString();
        EXPECT_GT (ink.getHeight(), c.iconSize / 2) << ink.toString();
        EXPECT_NEAR (ink.getCentreX(), square.getCentreX(), c.iconSize / 10) << ink.toString();
    }
}

TEST (LookAndFeel, AlertTextStartsAfterTheIcon)
{
    MyLookAndFeel lookAndFeel;
    juce::AttributedString text;
    text.append ("Please note:", juce::Font (15.0f), juce::Colours::black);
    juce::TextLayout layout;
    layout.createLayout (text, 300.0f);

    struct Case
    {
        juce::MessageBoxIconType icon;
        int textX;
    };
    const Case cases[] = { { juce::MessageBoxIconType::NoIcon, 1 }, { juce::MessageBoxIconType::InfoIcon, 131 } };

    for (const auto& c : cases)
    {
        const auto image = drawBox (lookAndFeel, c.icon, 160, 2, { 10, 10, 380, 150 }, layout);
        const auto ink = inkBounds (image, 2, c.textX == 1 ? 0 : 118);

        EXPECT_GE (ink.getX(), c.textX) << ink.toString();
        EXPECT_LT (ink.getX(), c.textX + 6) << ink.toString();
        EXPECT_GE (ink.getY(), 30) << ink.toString();
        EXPECT_LT (ink.getY(), 40) << ink.toString();
    }
}

TEST (LookAndFeel, AlertWindowIsJuceLayoutEnlarged)
{
    MyLookAndFeel lookAndFeel;
    ScopedDefaultLookAndFeel scoped (lookAndFeel);

    struct Case
    {
        juce::MessageBoxIconType icon;
        const char* message;
        int numButtons;
    };
    const Case cases[] = {
        { juce::MessageBoxIconType::InfoIcon, "Something went wrong", 1 },
        { juce::MessageBoxIconType::QuestionIcon, "Please confirm the installation settings:\nVST 64bit\nVST3 64bit", 2 },
        { juce::MessageBoxIconType::WarningIcon, "Retry, ignore or cancel?", 3 },
        { juce::MessageBoxIconType::NoIcon, "", 2 },
    };

    for (const auto& c : cases)
    {
        std::unique_ptr<juce::AlertWindow> ours (lookAndFeel.createAlertWindow ("Title", c.message, "Yes", "No", "Cancel", c.icon, c.numButtons, nullptr));
        std::unique_ptr<juce::AlertWindow> juces (lookAndFeel.juce::LookAndFeel_V3::createAlertWindow ("Title", c.message, "Yes", "No", "Cancel", c.icon, c.numButtons, nullptr));
        SCOPED_TRACE (c.numButtons);

        EXPECT_EQ (ours->getBounds(), juces->getBounds().expanded (25));
        ASSERT_EQ (ours->getNumChildComponents(), juces->getNumChildComponents());
        EXPECT_EQ (ours->getNumButtons(), c.numButtons);

        // On the taskbar, with neither title bar nor drop shadow.
        ours->addToDesktop();
        ASSERT_NE (ours->getPeer(), nullptr);
        EXPECT_EQ (ours->getPeer()->getStyleFlags(), juce::ComponentPeer::windowAppearsOnTaskbar);
        EXPECT_FALSE (ours->isUsingNativeTitleBar());

        // Within the window, buttons move 25 right and 40 down; the rest
        // keeps JUCE's place.
        for (int i = 0; i < ours->getNumChildComponents(); ++i)
        {
            auto* child = ours->getChildComponent (i);
            const auto isButton = dynamic_cast<juce::TextButton*> (child) != nullptr;
            const auto offset = isButton ? juce::Point<int> (25, 40) : juce::Point<int>();
            EXPECT_EQ (child->getBounds(), juces->getChildComponent (i)->getBounds() + offset) << i;
        }
    }
}

TEST (LookAndFeel, ColoursFlagsAndTypeface)
{
    MyLookAndFeel lookAndFeel;

    struct Case
    {
        int colourId;
        juce::Colour colour;
    };
    const Case cases[] = {
        { juce::AlertWindow::backgroundColourId, juce::Colours::white },
        { juce::AlertWindow::outlineColourId, juce::Colours::black },
        { juce::AlertWindow::textColourId, juce::Colours::black },
        { juce::ComboBox::outlineColourId, juce::Colours::black },
    };

    for (const auto& c : cases)
        EXPECT_EQ (lookAndFeel.findColour (c.colourId), c.colour) << c.colourId;

    EXPECT_EQ (lookAndFeel.getAlertBoxWindowFlags(), 1);

    ASSERT_NE (lookAndFeel.boldItalicTypeface, nullptr);
    EXPECT_TRUE (lookAndFeel.boldItalicTypeface->getName().contains ("Rubik")) << lookAndFeel.boldItalicTypeface->getName();
}
