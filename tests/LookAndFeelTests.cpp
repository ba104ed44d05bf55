#include "support/BoxText.h"
#include "support/TestSupport.h"

using namespace wizard;

namespace
{
/** Makes `lookAndFeel` the default for the test's lifetime, as the
    application does, so that alert windows lay themselves out with it. */
struct ScopedDefaultLookAndFeel
{
    // JUCE gets only a pointer here, so the look and feel has to outlive this object. Declaring
    // this one second gives that order, as locals are destroyed in reverse; nullptr then puts
    // JUCE's built-in default back.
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
            // Smoothed glyph edges count as ink when they are nearer to black. Alpha is not looked
            // at, so a transparent pixel, whose brightness is 0, counts as well: the background
            // has to be painted for the result to mean anything.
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
    // Alpha must be 241 or more, and brightness may differ by about 5 of 255 levels. Hue is not
    // compared here; allGrey rules colour out separately.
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

    // Comes after the buttons, because addButton lays the window out again and would replace this
    // size.
    alert.setSize (400, height);

    juce::Image image (juce::Image::ARGB, alert.getWidth(), alert.getHeight(), true);
    juce::Graphics g (image);
    // Calling the method directly paints the box alone: the buttons are child components and stay
    // out of the image, though their number still affects the icon's size.
    lookAndFeel.drawAlertBox (g, alert, textArea, layout);
    return image;
}
} // namespace

TEST (LookAndFeel, AlertBoxDrawsABareIconCharacterAndTheFrame)
{
    MyLookAndFeel lookAndFeel;
    juce::TextLayout noText;

    struct Case
    {
        juce::MessageBoxIconType icon;
        int height, numButtons, textAreaHeight;
    };
    const Case cases[] = {
        { juce::MessageBoxIconType::InfoIcon, 112, 2, 60 },
        { juce::MessageBoxIconType::WarningIcon, 160, 1, 60 },
        { juce::MessageBoxIconType::QuestionIcon, 60, 2, 60 },
        { juce::MessageBoxIconType::QuestionIcon, 160, 3, 40 }, // three buttons: a smaller icon
        { juce::MessageBoxIconType::WarningIcon, 300, 1, 200 },
        { juce::MessageBoxIconType::NoIcon, 112, 2, 60 },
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

        const auto ink = inkBounds (image, 2);

        if (c.icon == juce::MessageBoxIconType::NoIcon)
        {
            EXPECT_TRUE (ink.isEmpty()) << ink.toString();
            continue;
        }

        // The character whole, clear of the outline, and large: it fills
        // most of the square it is fitted in, centred there, and that square
        // leaves room for the text beside it.
        const auto size = MyLookAndFeel::getAlertIconSize (h - 2, c.textAreaHeight, false, c.numButtons);
        const auto square = MyLookAndFeel::getAlertIconRectangle (size);
        EXPECT_TRUE (image.getBounds().reduced (3).contains (ink)) << ink.toString();
        EXPECT_TRUE (square.contains (ink)) << ink.toString() << " " << square.toString();
        EXPECT_GT (ink.getHeight(), size / 2) << ink.toString();
        EXPECT_GE (ink.getHeight(), 40) << ink.toString(); // an icon at a glance
        EXPECT_LT (square.getRight(), w / 2) << square.toString();
        EXPECT_NEAR (ink.getCentreX(), square.getCentreX(), size / 10) << ink.toString();
    }
}

TEST (LookAndFeel, AlertTextStartsAfterTheIcon)
{
    MyLookAndFeel lookAndFeel;
    juce::AttributedString text;
    text.append ("Please note:", juce::Font (15.0f), juce::Colours::black);
    juce::TextLayout layout, noText;
    layout.createLayout (text, 300.0f);

    const juce::Rectangle<int> textArea (10, 10, 380, 150);
    const auto bare = inkBounds (drawBox (lookAndFeel, juce::MessageBoxIconType::NoIcon, 160, 2, textArea, layout), 2);
    const auto icon = inkBounds (drawBox (lookAndFeel, juce::MessageBoxIconType::InfoIcon, 160, 2, textArea, noText), 2);
    const auto besideIcon = inkBounds (drawBox (lookAndFeel, juce::MessageBoxIconType::InfoIcon, 160, 2, textArea, layout), 2, icon.getRight() + 1);

    // Without an icon the text starts at the box's left; with one, after it
    // and on the same line, whole.
    ASSERT_FALSE (bare.isEmpty());
    ASSERT_FALSE (icon.isEmpty());
    EXPECT_LT (bare.getX(), 10) << bare.toString();
    EXPECT_GT (besideIcon.getX(), icon.getRight()) << besideIcon.toString() << " " << icon.toString();
    EXPECT_EQ (besideIcon.getY(), bare.getY()) << besideIcon.toString() << " " << bare.toString();
    EXPECT_EQ (besideIcon.getWidth(), bare.getWidth()) << besideIcon.toString() << " " << bare.toString();
    EXPECT_EQ (besideIcon.getHeight(), bare.getHeight()) << besideIcon.toString() << " " << bare.toString();
}

TEST (LookAndFeel, AlertBoxesShowTheirWholeTextClearOfTheButtons)
{
    MyLookAndFeel lookAndFeel;
    ScopedDefaultLookAndFeel scoped (lookAndFeel);

    struct Case
    {
        juce::MessageBoxIconType icon;
        juce::String message;
        int numButtons;
    };
    const Case cases[] = {
        { juce::MessageBoxIconType::InfoIcon, "Something went wrong", 1 },
        { juce::MessageBoxIconType::QuestionIcon, "Please confirm the installation settings:\nVST 64bit\nVST3 64bit", 2 },
        { juce::MessageBoxIconType::WarningIcon, "Retry, ignore or cancel?", 3 },
        { juce::MessageBoxIconType::WarningIcon, "The file C:\\Program Files\\Common Files\\VST3\\Orvane\\Lumetra.vst3\\Contents\\x86_64-win\\Lumetra.vst3 could not be written.", 3 },
        { juce::MessageBoxIconType::NoIcon, "", 2 },
    };

    for (const auto& c : cases)
    {
        std::unique_ptr<juce::AlertWindow> ours (lookAndFeel.createAlertWindow ("Title", c.message, "Yes", "No", "Cancel", c.icon, c.numButtons, nullptr));
        std::unique_ptr<juce::AlertWindow> juces (lookAndFeel.juce::LookAndFeel_V3::createAlertWindow ("Title", c.message, "Yes", "No", "Cancel", c.icon, c.numButtons, nullptr));
        SCOPED_TRACE (c.message);

        // Larger than JUCE's box on every side, to hold the icon, with the
        // same parts.
        EXPECT_TRUE (ours->getBounds().contains (juces->getBounds().expanded (1))) << ours->getBounds().toString() << " " << juces->getBounds().toString();
        ASSERT_EQ (ours->getNumChildComponents(), juces->getNumChildComponents());
        EXPECT_EQ (ours->getNumButtons(), c.numButtons);

        // On the taskbar, with neither title bar nor drop shadow.
        ours->addToDesktop();
        ASSERT_NE (ours->getPeer(), nullptr);
        EXPECT_EQ (ours->getPeer()->getStyleFlags(), juce::ComponentPeer::windowAppearsOnTaskbar);
        EXPECT_FALSE (ours->isUsingNativeTitleBar());

        // The box's own painting (the icon and the text): clear of the
        // outline, where a clipped text would end, and of the buttons.
        juce::Image image (juce::Image::ARGB, ours->getWidth(), ours->getHeight(), true);
        {
            juce::Graphics g (image);
            static_cast<juce::Component&> (*ours).paint (g); // AlertWindow::paint is protected
        }
        const auto ink = inkBounds (image, 3);
        ASSERT_FALSE (ink.isEmpty());
        EXPECT_TRUE (image.getBounds().reduced (5).contains (ink)) << ink.toString() << " in " << image.getBounds().toString();

        juce::Rectangle<int> buttons;

        for (auto* child : ours->getChildren())
        {
            if (dynamic_cast<juce::TextButton*> (child) == nullptr)
                continue;

            const auto button = child->getBounds();
            buttons = buttons.isEmpty() ? button : buttons.getUnion (button);
            EXPECT_TRUE (ours->getLocalBounds().reduced (2).contains (button)) << button.toString();
            EXPECT_TRUE (inkBounds (image.getClippedImage (button), 0).isEmpty()) << button.toString();
        }

        // The row of buttons in the middle, below the text.
        EXPECT_NEAR (buttons.getCentreX(), ours->getWidth() / 2, 1) << buttons.toString();
        EXPECT_GT (buttons.getY(), inkBounds (image, 3, ours->getWidth() / 2).getBottom()) << buttons.toString();
    }
}

TEST (LookAndFeel, EveryBoxFitsTheScreenWithItsWholeTextAboveItsButtons)
{
    MyLookAndFeel lookAndFeel;
    ScopedDefaultLookAndFeel scoped (lookAndFeel);

    // A path has no spaces for a box's lines to break at; an archive's list
    // of entries is longer than the screen.
    const auto path = "/home/user/" + juce::String::repeatedString ("Averyveryverylongfoldername/", 12) + "Lumetra.vst3";
    juce::StringArray entries;

    for (int i = 0; i < 400; ++i)
        entries.add ("Library/Bank" + juce::String (i) + "/Preset.tesk3");

    struct Case
    {
        juce::String title, message;
        int numButtons;
        bool inField;
    };
    const Case cases[] = {
        { "Error", "Could not create:\n" + path + "\nNo space left on device", 1, true },
        { "An error has occurred", "Please close all running applications. Could not remove/replace the file:\n" + path, 3, true },
        { "Internal Error", "Please contact support:\n\npath not found:\nVST 64bit/Lumetra.dll\n\nzip content:\n" + entries.joinIntoString ("\n"), 1, true },
        { "Internal Error", "Please contact support:\n\n" + entries.joinIntoString (" "), 1, true }, // wider than 70 % of the screen
        { "Something went wrong", "missing logo", 1, false }, // as it was
        { "Already running", "The installer of Lumetra is already running.", 1, false },
    };

    for (const auto& c : cases)
    {
        std::unique_ptr<juce::AlertWindow> box (lookAndFeel.createAlertWindow (c.title, c.message, "Retry", "Ignore", "Cancel Installation", juce::MessageBoxIconType::QuestionIcon, c.numButtons, nullptr));
        SCOPED_TRACE (c.title + " " + juce::String (c.message.length()));
        const auto screen = box->getParentMonitorArea();

        EXPECT_TRUE (screen.contains (box->getScreenBounds())) << box->getScreenBounds().toString() << " on " << screen.toString();
        EXPECT_EQ (testing_support::getBoxText (*box), c.message); // whole

        // Where the text ends: a field's bottom, or that of what the box
        // paints itself, which stays clear of the outline (a line cut off
        // there would reach it).
        auto textBottom = 0;
        EXPECT_EQ (box->getNumCustomComponents(), c.inField ? 1 : 0);

        if (auto* field = box->getNumCustomComponents() > 0 ? dynamic_cast<juce::TextEditor*> (box->getCustomComponent (0)) : nullptr)
        {
            EXPECT_TRUE (box->getLocalBounds().reduced (2).contains (field->getBounds())) << field->getBounds().toString();
            EXPECT_LE (field->getTextWidth(), field->getWidth()) << "a line wider than the field";
            EXPECT_GE (field->getHeight(), 3 * (int) lookAndFeel.getAlertWindowMessageFont().getHeight());
            textBottom = field->getBottom();
        }
        else
        {
            juce::Image image (juce::Image::ARGB, box->getWidth(), box->getHeight(), true);
            {
                juce::Graphics g (image);
                static_cast<juce::Component&> (*box).paint (g);
            }
            const auto ink = inkBounds (image, 3);
            EXPECT_TRUE (image.getBounds().reduced (5).contains (ink)) << ink.toString();
            textBottom = ink.getBottom();
        }

        for (auto* child : box->getChildren())
        {
            if (dynamic_cast<juce::TextButton*> (child) == nullptr)
                continue;

            EXPECT_TRUE (box->getLocalBounds().reduced (2).contains (child->getBounds())) << child->getBounds().toString();
            EXPECT_GT (child->getY(), textBottom) << child->getBounds().toString();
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

    // 1 is the value of juce::ComponentPeer::windowAppearsOnTaskbar, the flag
    // AlertWindowIsJuceLayoutEnlarged finds on the desktop window.
    EXPECT_EQ (lookAndFeel.getAlertBoxWindowFlags(), 1);

    ASSERT_NE (lookAndFeel.boldItalicTypeface, nullptr);
    EXPECT_TRUE (lookAndFeel.boldItalicTypeface->getName().contains ("Rubik")) << lookAndFeel.boldItalicTypeface->getName();
}
