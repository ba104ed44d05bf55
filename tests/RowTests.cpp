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
} // namespace

TEST (Rows, Layout)
{
    Installer installer ("six-rows");
    auto& library = *installer.row ("ContentLibrary");
    auto& plugin = *installer.row ("VST3_64");
    installer.agree();

    struct Case
    {
        int w, h;
        juce::Rectangle<int> chooser, toggle;
    };
    const Case cases[] = {
        { 385, 123, { 5, 87, 375, 31 }, { 5, 0, 380, 41 } },
        { 100, 30, { 5, 25, 90, 0 }, { 5, 0, 95, 10 } },
        { 3, 9, { 5, 11, 0, 0 }, { 3, 0, 0, 3 } },
        { 0, 0, { 5, 5, 0, 0 }, { 0, 0, 0, 0 } },
    };

    for (const auto& c : cases)
    {
        for (auto* row : { &library, &plugin })
        {
            row->setSize (c.w, c.h);
            EXPECT_EQ (row->locationChooser.getBounds(), c.chooser) << c.w << "x" << c.h;
            EXPECT_EQ (row->enableToggle.getBounds(), c.toggle) << c.w << "x" << c.h;
        }

        // The library's overlay covers its folder chooser.
        EXPECT_EQ (library.hideSettings->getBounds(), c.chooser);
    }

    EXPECT_TRUE (library.hideSettings->isVisible());
    EXPECT_EQ (library.hideSettings->getParentComponent(), &library);
    EXPECT_FALSE (plugin.hideSettings->isVisible());
}

TEST (Rows, StatusTextStaysInsideItsArea)
{
    Installer installer ("complete");
    auto& row = *installer.row ("VST3_64");
    row.statusText = "Package found in old location";

    struct Case
    {
        int w, h;
        juce::Rectangle<int> area; // empty: no text at all
    };
    const Case cases[] = {
        { 385, 123, { 35, 46, 345, 31 } },
        { 60, 90, { 35, 35, 20, 20 } },
        { 40, 123, {} },
        { 20, 123, {} },
        { 385, 12, {} },
    };

    for (const auto& c : cases)
    {
        row.setSize (c.w, c.h);
        const auto image = paintRow (row);

        // The translucent white fill everywhere, the white text above it.
        EXPECT_EQ (image.getPixelAt (0, 0).getARGB(), 0x40FFFFFFu) << c.w << "x" << c.h;
        const auto text = pixelsAbove (image, 0x40);

        if (c.area.isEmpty())
        {
            EXPECT_TRUE (text.isEmpty()) << c.w << "x" << c.h << ": " << text.toString();
        }
        else
        {
            EXPECT_FALSE (text.isEmpty()) << c.w << "x" << c.h;
            EXPECT_TRUE (c.area.contains (text)) << c.w << "x" << c.h << ": " << text.toString();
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
    EXPECT_TRUE (juce::Rectangle<int> (35, 46, 345, 31).contains (text)) << text.toString();
    EXPECT_TRUE (pixelsAbove (image, 0x80).isEmpty());
}
