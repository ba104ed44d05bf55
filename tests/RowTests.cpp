// A target row's layout and painting.

#include "support/TestSupport.h"
#include "targets/HideSettingsComponent.h"
#include "targets/PluginLocationInstaller.h"

using namespace testing_support;
using namespace wizard;

namespace
{
/** The row's own painting (without its children) into a transparent image. */
juce::Image paintRow (MainContentComponent::PluginLocationInstaller& row)
{
    // A row can have no width or height, but an image needs at least one pixel each way. The last
    // argument clears the image, so the alpha read later comes from the row's painting alone.
    juce::Image image (juce::Image::ARGB, juce::jmax (1, row.getWidth()), juce::jmax (1, row.getHeight()), true);
    juce::Graphics g (image);
    row.paint (g);
    return image;
}

/** The smallest rectangle holding every pixel more opaque than `alpha`. */
juce::Rectangle<int> pixelsAbove (const juce::Image& image, juce::uint8 alpha)
{
    juce::Rectangle<int> box;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > alpha)
                box = box.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : box.getUnion ({ x, y, 1, 1 });

    return box;
}

/** Whether the painted status text is whole inside the row and clear of the
    toggle and the folder chooser, which would cover it. */
::testing::AssertionResult clearOfTheChildren (MainContentComponent::PluginLocationInstaller& row, const juce::Rectangle<int>& text)
{
    if (! row.getLocalBounds().reduced (1).contains (text))
        return ::testing::AssertionFailure() << text.toString() << " leaves the row " << row.getLocalBounds().toString();

    for (auto* child : { static_cast<juce::Component*> (&row.enableToggle), static_cast<juce::Component*> (&row.locationChooser) })
        if (child->getBounds().intersects (text))
            return ::testing::AssertionFailure() << text.toString() << " under " << child->getBounds().toString();

    return ::testing::AssertionSuccess();
}
} // namespace

TEST (Rows, LayoutKeepsTheToggleAndTheChooserApart)
{
    Installer installer ("six-rows");
    auto& library = *installer.row ("ContentLibrary");
    auto& plugin = *installer.row ("VST3_64");
    installer.agree();

    // The size the window gives a row, smaller ones, and none at all.
    const juce::Point<int> sizes[] = { { 385, 123 }, { 200, 60 }, { 100, 30 }, { 3, 9 }, { 0, 0 } };

    for (auto size : sizes)
    {
        for (auto* row : { &library, &plugin })
        {
            row->setSize (size.x, size.y);
            const auto toggle = row->enableToggle.getBounds(), chooser = row->locationChooser.getBounds();
            SCOPED_TRACE (row->getBounds().toString() + ": " + toggle.toString() + " " + chooser.toString());

            // Where there is room, both lie inside the row, the toggle above
            // the folder chooser and in line with it, with a margin around
            // the chooser.
            if (size.y >= 60)
            {
                EXPECT_TRUE (row->getLocalBounds().contains (toggle));
                EXPECT_TRUE (row->getLocalBounds().reduced (1).contains (chooser));
                EXPECT_LE (toggle.getBottom(), chooser.getY());
                EXPECT_EQ (toggle.getX(), chooser.getX());
                EXPECT_GT (toggle.getHeight(), 0);
                EXPECT_GT (chooser.getHeight(), 0);
            }
        }

        // The library's overlay covers its folder chooser.
        EXPECT_EQ (library.hideSettings->getBounds(), library.locationChooser.getBounds());
    }

    EXPECT_TRUE (library.hideSettings->isVisible());
    EXPECT_EQ (library.hideSettings->getParentComponent(), &library);
    EXPECT_FALSE (plugin.hideSettings->isVisible());
}

TEST (Rows, StatusTextStaysClearOfTheToggleAndTheChooser)
{
    Installer installer ("complete");
    auto& row = *installer.row ("VST3_64");
    row.statusText = "Package found in old location";

    struct Case
    {
        int w, h;
        bool text; // false: no room for any
    };
    const Case cases[] = {
        { 385, 123, true },
        { 60, 90, true },
        { 40, 123, false },
        { 20, 123, false },
        { 385, 12, false },
    };

    for (const auto& c : cases)
    {
        row.setSize (c.w, c.h);
        const auto image = paintRow (row);

        // The translucent white fill everywhere, the white text above it.
        EXPECT_EQ (image.getPixelAt (0, 0).getARGB(), 0x40FFFFFFu) << c.w << "x" << c.h;
        const auto text = pixelsAbove (image, 0x40);
        EXPECT_EQ (! text.isEmpty(), c.text) << c.w << "x" << c.h << ": " << text.toString();

        if (! text.isEmpty())
        {
            EXPECT_TRUE (clearOfTheChildren (row, text)) << c.w << "x" << c.h;
        }
    }
}

TEST (Rows, ADisabledRowPaintsAtHalfOpacity)
{
    Installer installer ("complete", false);
    auto& row = *installer.row ("VST3_64");
    ASSERT_FALSE (row.isEnabled());
    row.statusText = "MMMMMMMM";
    row.setSize (385, 123);
    const auto image = paintRow (row);

    EXPECT_NEAR (image.getPixelAt (0, 0).getAlpha(), 0x20, 1);
    const auto text = pixelsAbove (image, 0x21);
    EXPECT_FALSE (text.isEmpty());
    EXPECT_TRUE (clearOfTheChildren (row, text));
    EXPECT_TRUE (pixelsAbove (image, 0x80).isEmpty());
}
