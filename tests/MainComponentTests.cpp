#include "support/TestSupport.h"
#include "targets/PluginLocationInstaller.h"
#include "targets/ProgramFilesFolders.h"
#include "wizard/LicenseScreen.h"
#include "wizard/ProgressComponent.h"

using namespace testing_support;
using namespace targets;
using namespace wizard;

TEST (MainComponent, LayoutKeepsEveryPartWholeAndApart)
{
    Installer installer ("six-rows");
    auto& c = *installer.component;
    ASSERT_EQ (c.getBounds(), juce::Rectangle<int> (0, 0, 800, 600));
    const auto window = c.getLocalBounds();
    auto& screen = *c.licenseScreen;
    const auto onWindow = [&] (juce::Component& inScreen)
    { return inScreen.getBounds() + screen.getPosition(); };

    // The licence screen's buttons lie exactly over the main ones, so that
    // the buttons do not jump when it goes; it covers the rows and leaves
    // the header, where the uninstall button sits, in view.
    EXPECT_EQ (onWindow (screen.cancelButton), c.cancelButton.getBounds());
    EXPECT_EQ (onWindow (screen.agreeButton), c.installButton.getBounds());
    EXPECT_TRUE (window.contains (screen.getBounds())) << screen.getBounds().toString();
    EXPECT_FALSE (screen.getBounds().intersects (c.uninstallButton.getBounds()));

    // The text is whole on the screen and clear of its buttons.
    const auto text = onWindow (screen.textView);
    EXPECT_TRUE (screen.getBounds().contains (text)) << text.toString();
    EXPECT_GT (text.getHeight(), window.getHeight() / 2) << text.toString();

    for (auto* button : { &screen.cancelButton, &screen.agreeButton })
        EXPECT_FALSE (text.intersects (onWindow (*button))) << text.toString();

    // The two buttons side by side, the same size, apart, inside the window.
    const auto cancel = c.cancelButton.getBounds(), install = c.installButton.getBounds();
    EXPECT_EQ (cancel.getY(), install.getY());
    EXPECT_EQ (cancel.getWidth(), install.getWidth());
    EXPECT_EQ (cancel.getHeight(), install.getHeight());
    EXPECT_LT (cancel.getRight(), install.getX());
    EXPECT_TRUE (window.contains (cancel) && window.contains (install)) << cancel.toString() << " " << install.toString();
    EXPECT_TRUE (window.contains (c.uninstallButton.getBounds())) << c.uninstallButton.getBounds().toString();

    // Six rows in two columns over the two buttons, none covering another,
    // a button or the uninstall button, and all under the licence screen.
    ASSERT_EQ (c.targets.size(), 6);

    for (int i = 0; i < c.targets.size(); ++i)
    {
        const auto row = c.targets[i]->getBounds();
        const auto& below = i % 2 == 0 ? cancel : install;
        SCOPED_TRACE (row.toString());

        EXPECT_EQ (row.getX(), below.getX());
        EXPECT_EQ (row.getWidth(), below.getWidth());
        EXPECT_EQ (row.getHeight(), c.targets[0]->getHeight());
        EXPECT_GT (row.getHeight(), 0);
        EXPECT_TRUE (screen.getBounds().contains (row));
        EXPECT_GT (row.getY(), c.uninstallButton.getBottom());

        for (const auto& other : { cancel, install })
            EXPECT_FALSE (row.intersects (other));

        for (int j = 0; j < i; ++j)
            EXPECT_FALSE (row.intersects (c.targets[j]->getBounds())) << j;
    }

    // The progress box in the middle of the window.
    EXPECT_EQ (c.progress->getBounds().getCentre(), window.getCentre());
    EXPECT_TRUE (window.contains (c.progress->getBounds()));
}

TEST (MainComponent, RowsFollowTheArchive)
{
    struct Case
    {
        const char* archive;
        bool is64Bit;
        std::vector<juce::String> names;
    };
    const Case cases[] = {
        { "complete", true, { "VST 32bit", "VST 64bit", "VST3 32bit", "VST3 64bit", "AAX 64bit" } },
        { "three-rows", true, { "VST 64bit", "VST3 64bit", "AAX 64bit" } },
        { "four-rows", true, { "Lumetra Content Library", "VST 64bit", "VST3 64bit", "AAX 64bit" } },
        { "six-rows", true, { "Lumetra Content Library", "VST 32bit", "VST 64bit", "VST3 32bit", "VST3 64bit", "AAX 64bit" } },
        { "complete", false, { "VST 32bit", "VST 64bit (not enabled)", "VST3 32bit", "VST3 64bit (not enabled)", "AAX 64bit (not enabled)" } },
    };

    for (const auto& c : cases)
    {
        Installer installer (c.archive, c.is64Bit);
        auto& targets = installer.component->targets;
        ASSERT_EQ ((size_t) targets.size(), c.names.size()) << c.archive;

        for (int i = 0; i < targets.size(); ++i)
        {
            EXPECT_EQ (targets[i]->getDisplayName(), c.names[(size_t) i]) << c.archive;
            // On a 32-bit system just the 64-bit rows are disabled; they stay in the list with a
            // note in their name.
            EXPECT_EQ (targets[i]->isEnabled(), c.is64Bit || ! targets[i]->is64Bit());
        }
    }
}

TEST (MainComponent, MetadataAndTheSetupLogHeader)
{
    Installer installer ("complete");
    auto& c = *installer.component;
    EXPECT_EQ (c.getMetadata().productName, "Lumetra");
    EXPECT_EQ (c.getMetadata().fullName, "Lumetra"); // FullName.txt is empty
    EXPECT_EQ (c.getMetadata().productNameAdd, "Demo");
    EXPECT_EQ (c.getMetadata().version, "1.6.049");
    // The notes open with the archive's entry names, one per line, and close with the user and the
    // metadata. The checks cover these two ends, not the names between them.
    EXPECT_TRUE (c.setupLog.getNotes().startsWith ("VST 32bit/Lumetra.dll\nVST 64bit/Lumetra.dll\n"));
    EXPECT_TRUE (c.setupLog.getNotes().endsWith ("metaData/logo.svg\nusername:'tester'\nVersion: 1.6.049\n"
                                                 "ProductName: Lumetra\nFullName: Lumetra\nProductNameAdd: Demo\n"));
    EXPECT_NE (dynamic_cast<juce::DrawableComposite*> (c.getLogo()), nullptr); // the SVG
}

TEST (MainComponent, AnUndecodableLogoGetsTheTextLogoWithoutAMessage)
{
    // Created before the installer, so that a message shown while the component is being built
    // would be recorded too.
    ModalAnswerer answerer;
    Installer installer ("undecodable-logo");
    auto* textLogo = dynamic_cast<juce::DrawablePath*> (installer.component->getLogo());
    ASSERT_NE (textLogo, nullptr);
    EXPECT_FALSE (textLogo->getPath().isEmpty());
    EXPECT_GT (textLogo->getDrawableBounds().getWidth(), 50.0f);
    EXPECT_TRUE (answerer.seen.empty());
}

TEST (MainComponent, ProgramFiles64Folder)
{
    TempFolder temp;
    (temp / "Programs").createDirectory();
    const auto sep = juce::File::getSeparatorString();

    // The 64-bit folder comes from taking " (x86)" off the path: the result counts if that folder
    // exists, otherwise C:\Program Files is returned. A path without exactly this ending, as with
    // a capital X, gives an empty string.
    EXPECT_EQ (getProgramFiles64Folder (temp.folder.getFullPathName() + sep + "Programs (x86)"), (temp / "Programs").getFullPathName());
    EXPECT_EQ (getProgramFiles64Folder (temp.folder.getFullPathName() + sep + "Elsewhere (x86)"), "C:\\Program Files");
    EXPECT_EQ (getProgramFiles64Folder ("C:\\Program Files (X86)"), "");
    EXPECT_EQ (getProgramFiles64Folder ("C:\\Program Files"), "");
}

TEST (MainComponent, IAgreeHidesTheLicenceAndStartsOneSearch)
{
    Installer installer ("complete");
    auto& c = *installer.component;
    EXPECT_TRUE (c.licenseScreen->isVisible());
    EXPECT_FALSE (c.uninstallButton.isVisible());

    // The text can be read and selected but not edited.
    EXPECT_TRUE (c.licenseScreen->textView.isReadOnly());
    EXPECT_TRUE (c.licenseScreen->textView.isMultiLine());

    installer.agree();
    EXPECT_FALSE (c.licenseScreen->isVisible());
    EXPECT_TRUE (c.uninstallButton.isVisible());
    EXPECT_FALSE (c.uninstallButton.isEnabled());

    EXPECT_EQ (c.targets[0]->enableToggle.getButtonText(), "VST 32bit");
    EXPECT_FALSE (c.progress->isVisible());
}

TEST (MainComponent, ClicksDuringTheStartUpSearchStartNoRun)
{
    // A run planned then would take the rows not set up yet with an empty
    // folder: their files at the working drive's root.
    Installer installer ("complete");
    auto& c = *installer.component;

    // A slow search: a tree for the VST3 32bit row to walk.
    const auto vst3 = installer.programFilesRoot / "Program Files (x86)/Common Files/VST3";

    // i / 100 spreads the folders over 30 vendors with 100 each.
    for (int i = 0; i < 3000; ++i)
        (vst3 / ("Vendor" + juce::String (i / 100)) / juce::String (i)).createDirectory();

    ModalAnswerer answerer;
    answerer.answer ("Please confirm the installation settings:", "Cancel");

    // Clicks both buttons every 5 ms, but only while the progress is visible, that is, during the
    // search. Calling buttonClicked directly reaches the handler even when a button is hidden or
    // disabled, so the handler itself must refuse the run.
    struct Clicker : juce::Timer
    {
        explicit Clicker (MainContentComponent& m) : main (m) { startTimer (5); }

        void timerCallback() override
        {
            if (! main.progress->isVisible())
                return;

            ++clicks;
            main.buttonClicked (&main.installButton);
            main.buttonClicked (&main.uninstallButton);
        }

        MainContentComponent& main;
        int clicks = 0;
    };

    {
        // The inner scope destroys the clicker and so stops its timer before the single click
        // below. More than 3 ticks prove that the search was still running when the clicks came.
        Clicker clicker (c);
        installer.agree();
        ASSERT_TRUE (c.uninstallButton.isVisible());
        EXPECT_GT (clicker.clicks, 3);
    }

    // seen[0] is read only if the expectation fails, and then there is at least one entry.
    EXPECT_TRUE (answerer.seen.empty()) << answerer.seen[0].title << "|" << answerer.seen[0].message;

    // Once every row is set up, the same click plans every row in its folder.
    c.buttonClicked (&c.installButton);
    ASSERT_EQ (answerer.seen.size(), 1u);
    EXPECT_EQ (answerer.seen[0].title, "Please confirm the installation settings:");
    EXPECT_TRUE (answerer.seen[0].message.startsWith ("The following directories will be created:\n"
                                                      + installer.programFilesRoot.folder.getFullPathName() + "/"))
        << answerer.seen[0].message;
}

TEST (Progress, StatusAndPercentage)
{
    Installer installer ("complete");
    auto& c = *installer.component;
    auto& p = *c.progress;

    p.setProgress (0.999f);
    EXPECT_TRUE (p.isVisible());
    c.showStatus ("one");
    // A repeated status leaves the displayed text as it is but still adds a line to the log, and
    // so does an empty one.
    c.showStatus ("one");
    EXPECT_EQ (p.status, "one");
    EXPECT_TRUE (c.setupLog.getView().getText().endsWith ("one\none\n"));

    c.showStatus ({});
    EXPECT_EQ (p.status, "");
    EXPECT_TRUE (c.setupLog.getView().getText().endsWith ("one\none\n\n"));

    p.setProgress (1.0f);
    EXPECT_FALSE (p.isVisible());

    // 99 %: the percentage is rounded down.
    juce::Image image (juce::Image::RGB, 400, 100, true);
    p.setProgress (0.999f);
    {
        juce::Graphics g (image);
        p.paint (g);
    }
    EXPECT_EQ (image.getPixelAt (395, 50), juce::Colour (0xFFD3D3D3));
}
