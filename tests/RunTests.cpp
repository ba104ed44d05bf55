// Runs through the window: the plan that the summary shows, what a row
// stores and paints, and a run driven through its buttons while it writes.

#include "settings/KestruneProperties.h"
#include "settings/VendorFolder.h"
#include "support/ScopedMount.h"
#include "support/TestSupport.h"
#include "targets/PluginLocationInstaller.h"
#include "wizard/MyLookAndFeel.h"
#include "wizard/ProgressComponent.h"

#include <cstdlib>
#include <set>
#include <unistd.h>

using namespace testing_support;
using namespace engine;
using namespace settings;
using namespace wizard;

TEST (Run, ThePlanListsWhatTheTickedRowsCreateAndReplaceAndTheSpacePerVolume)
{
    Installer installer ("complete");
    TempFolder temp;
    auto& c = *installer.component;

    for (auto* row : c.targets)
        choose (row, temp / "missing");

    makeFile (temp / "existing" / "Lumetra.vst3", juce::String::repeatedString ("x", 5000)); // written beside: no bytes freed
    choose (installer.row ("VST3_64"), temp / "existing");
    installer.row ("VST_32")->enableToggle.setToggleState (false, juce::dontSendNotification);

    const auto plan = c.collectInstallPlan (TargetFiles::Purpose::install);

    const auto missing = (temp / "missing").getFullPathName();
    EXPECT_EQ (plan.directories, lines ({ missing, missing, missing }));
    EXPECT_EQ (plan.newFiles, lines ({ missing + "/Lumetra.dll", missing + "/Lumetra.vst3", missing + "/Lumetra.aaxplugin" }));
    EXPECT_EQ (plan.existingFiles, lines ({ (temp / "existing" / "Lumetra.vst3").getFullPathName() }));

    ASSERT_EQ (plan.spaceByDrive.size(), 1u); // one volume, measured once
    const auto& space = plan.spaceByDrive.begin()->second;
    const auto expected = installer.row ("VST_64")->getInstallSize() + installer.row ("VST3_32")->getInstallSize()
                          + installer.row ("VST3_64")->getInstallSize() + installer.row ("AAX_64")->getInstallSize();
    EXPECT_EQ (space.requiredBytes, expected);
    EXPECT_EQ (installer.row ("VST3_64")->installSizeInPlan, 1400); // what the bar of its write measures against
    EXPECT_GE (space.freeBytes, 0);

    // The toggle that is off counts nothing, in the plan or as the row's size.
    EXPECT_EQ (installer.row ("VST_32")->getInstallSize(), 0);

    // A survey fills the same lists and measures nothing.
    const auto survey = c.collectInstallPlan (TargetFiles::Purpose::survey);
    EXPECT_EQ (survey.directories, plan.directories);
    EXPECT_EQ (survey.newFiles, plan.newFiles);
    EXPECT_EQ (survey.existingFiles, plan.existingFiles);
    EXPECT_EQ (survey.spaceByDrive.begin()->second.requiredBytes, 0);
    EXPECT_EQ (survey.spaceByDrive.begin()->second.freeBytes, -1);
    EXPECT_FALSE (c.progress->isVisible());
}

TEST (Run, ARowStoresItsFolderOnlyWhenItWroteAFileAndPaintsHowItEnded)
{
    struct Case
    {
        const char* archive;
        const char* settingsId;
        const char* status;
        bool stored;
    };
    const Case cases[] = {
        { "complete", "VST3_64", "finished", true },
        { "damaged-vst3", "VST3_64", "not installed", false }, // nothing written
        { "bundle-missing-folder", "AAX_64", "not installed", false }, // never put in place part-written
    };

    for (const auto& c : cases)
    {
        Installer installer (c.archive);
        TempFolder temp;
        auto& component = *installer.component;
        auto* row = installer.row (c.settingsId);
        choose (row, temp / "chosen");

        for (const auto& key : { row->getProductLocationKey(), row->getGenericLocationKey() })
            component.getSettings().setValue (key, {}); // earlier tests store theirs in the same file

        ModalAnswerer answerer;
        const auto outcome = row->installTarget();
        EXPECT_NE (outcome.ending, TargetFiles::Ending::cancelled) << c.archive;
        EXPECT_EQ (row->statusText, c.status) << c.archive;
        EXPECT_EQ (outcome.ending == TargetFiles::Ending::finished, juce::String (c.status) == "finished") << c.archive;

        const auto stored = c.stored ? (temp / "chosen").getFullPathName() : juce::String();
        EXPECT_EQ (component.getSettings().getValue ("InstallLocation_Lumetra_" + juce::String (c.settingsId)), stored) << c.archive;
        EXPECT_EQ (component.getSettings().getValue ("InstallLocation_" + juce::String (c.settingsId)), stored) << c.archive;

        // The status lines go to the log view.
        EXPECT_TRUE (component.setupLog.getView().getText().contains ("Create Path: " + (temp / "chosen").getFullPathName() + "\n")) << c.archive;

        ASSERT_NE (row->uninstallTarget(), TargetFiles::Ending::cancelled) << c.archive;
        EXPECT_EQ (row->statusText, "finished") << c.archive;
    }
}

TEST (Run, TheLibraryRowIsRefusedAtALinkPlantedAsTheVendorsFolder)
{
    // The program, not the user, chose the folders above the library, where
    // standard users may create folders: the row checks them for links too.
    Installer installer ("six-rows");
    auto* row = installer.row ("ContentLibrary");
    const auto productFolder = getCommonProductFolder ("Lumetra");
    const auto vendorsFolder = productFolder.getParentDirectory();
    TempFolder outside;
    vendorsFolder.deleteRecursively();
    vendorsFolder.getParentDirectory().createDirectory();
    ASSERT_TRUE (outside.folder.createSymbolicLink (vendorsFolder, true));
    choose (row, productFolder);

    ModalAnswerer answerer;
    EXPECT_NE (row->installTarget().ending, TargetFiles::Ending::cancelled);
    EXPECT_EQ (row->statusText, "not installed");
    ASSERT_EQ (answerer.seen.size(), 1u);
    EXPECT_TRUE (answerer.seen[0].message.endsWith ("Refused to write through the symbolic link " + vendorsFolder.getFullPathName()));
    EXPECT_EQ (filesBelow (outside.folder), juce::StringArray());
    vendorsFolder.deleteFile();
}

TEST (Run, ASecondClickWhileARunIsInProgressStartsNothing)
{
    TempFolder temp;
    ScopedMount volume (temp / "full", 64);

    if (! volume.mounted)
        GTEST_SKIP() << "this machine allows no tmpfs mounts";

    volume.fill();
    Installer installer ("complete");
    installer.agree(); // a run starts only once every row is set up
    auto& c = *installer.component;

    for (auto* row : c.targets)
        choose (row, volume.folder);

    // A second run would open its own box inside this one's answer, where no
    // answer can reach it: the test would hang instead of passing.
    ModalAnswerer answerer;
    answerer.answer ("Not Enough Space!", "OK", [&]
                     { c.buttonClicked (&c.installButton); });
    c.buttonClicked (&c.installButton);

    ASSERT_EQ (answerer.seen.size(), 1u);
    EXPECT_EQ (answerer.seen[0].title, "Not Enough Space!");
    EXPECT_EQ (filesBelow (volume.folder), lines ({ "filler" }));
}

TEST (Run, ASummaryBoxShowsItsListWholeAndItsSpaceLineInView)
{
    // The product's look: the box makes room for its icon around JUCE's layout.
    MyLookAndFeel lookAndFeel;
    struct ScopedDefault
    {
        explicit ScopedDefault (juce::LookAndFeel& l) { juce::LookAndFeel::setDefaultLookAndFeel (&l); }
        ~ScopedDefault() { juce::LookAndFeel::setDefaultLookAndFeel (nullptr); }
    } scopedDefault (lookAndFeel);

    struct Case
    {
        const char* title;
        bool installedBefore; // the files to remove, for "Uninstall"
    };
    const Case cases[] = { { "Please confirm the installation settings:", false }, { "Uninstalling: ", true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.title);

        // A program-files folder of 305 characters: every line of the list is
        // wider than the box, and the confirmation's ten come to more than
        // the 2,048 characters JUCE keeps of a box's message.
        TempFolder temp;
        const juce::String name ("Program Files (x86)");
        const auto above = 305 - 1 - name.length();
        auto x86 = temp.folder;

        while (x86.getFullPathName().length() < above)
            x86 = x86.getChildFile (juce::String::repeatedString ("p", juce::jlimit (1, 200, above - 1 - x86.getFullPathName().length())));

        x86 = x86.getChildFile (name);
        const auto x64 = x86.getSiblingFile ("Program Files");
        ASSERT_EQ (x86.getFullPathName().length(), 305);
        x86.createDirectory();
        (x64 / "Common Files/Avid/Audio/Plug-Ins").createDirectory();

        if (c.installedBefore)
        {
            for (const auto& file : { x86 / "VSTPlugins/Orvane/Lumetra.dll", x64 / "VSTPlugins/Orvane/Lumetra.dll", x86 / "Common Files/VST3/Orvane/Lumetra.vst3", x64 / "Common Files/VST3/Orvane/Lumetra.vst3" })
                makeFile (file);
        }

        Installer installer ("complete", true, x86.getFullPathName());
        installer.agree();
        auto& main = *installer.component;

        // What the box holds while it is open: its text fields in order.
        struct Field
        {
            juce::String text;
            juce::Rectangle<int> bounds;
            int textWidth, textHeight;
        };
        std::vector<Field> fields;
        std::vector<juce::Rectangle<int>> buttons;
        juce::Rectangle<int> box, screen;

        ModalAnswerer answerer;
        answerer.answer (c.title, "Cancel", [&]
                         {
                             auto* alert = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());

                             if (alert == nullptr)
                                 return;

                             box = alert->getScreenBounds();
                             screen = juce::Desktop::getInstance().getDisplays().getDisplayForRect (box)->userArea;

                             for (auto* child : alert->getChildren())
                             {
                                 if (auto* editor = dynamic_cast<juce::TextEditor*> (child))
                                     fields.push_back ({ editor->getText(), editor->getBounds(), editor->getTextWidth(), editor->getTextHeight() });
                                 else if (dynamic_cast<juce::TextButton*> (child) != nullptr)
                                     buttons.push_back (child->getBounds());
                             } });
        main.buttonClicked (c.installedBefore ? &main.uninstallButton : &main.installButton);
        ASSERT_EQ (answerer.seen.size(), 1u);
        ASSERT_EQ (fields.size(), c.installedBefore ? 1u : 2u);

        // Every path whole, the last one too.
        const auto& list = fields[0].text;
        juce::StringArray paths;

        for (auto* row : main.targets)
            if (const auto target = row->getFiles().getTarget (row->plan); ! c.installedBefore || target.exists())
                paths.add (target.getFullPathName());

        ASSERT_EQ (paths.size(), c.installedBefore ? 4 : 5);

        for (const auto& path : paths)
            EXPECT_TRUE (list.contains (path + "\n") || list.endsWith (path)) << path << "\n"
                                                                              << list;

        EXPECT_TRUE (list.endsWith (paths[paths.size() - 1])) << list;

        if (! c.installedBefore)
        {
            // A list too long for the screen scrolls, and the space line
            // below it is shown whole.
            EXPECT_GT (list.length(), 3000);
            EXPECT_GT (fields[0].textHeight, fields[0].bounds.getHeight());

            const auto& space = fields[1];
            EXPECT_TRUE (space.text.startsWith ("Required additional space on '")) << space.text;
            EXPECT_TRUE (space.text.contains ("   Free space on disk: ")) << space.text;
            EXPECT_LE (space.textHeight, space.bounds.getHeight());
            EXPECT_GT (space.bounds.getY(), fields[0].bounds.getBottom());
        }

        // The long lines wrap, and the box with its fields and buttons fits
        // on the screen.
        EXPECT_TRUE (screen.contains (box)) << box.toString() << " on " << screen.toString();
        EXPECT_LE (fields[0].bounds.getHeight(), screen.getHeight() / 2);
        ASSERT_EQ (buttons.size(), 2u);

        for (const auto& field : fields)
        {
            EXPECT_LE (field.textWidth, field.bounds.getWidth());
            EXPECT_TRUE (box.withZeroOrigin().contains (field.bounds)) << field.bounds.toString() << " in " << box.toString();

            for (const auto& button : buttons)
                EXPECT_FALSE (button.intersects (field.bounds)) << button.toString() << " " << field.bounds.toString();
        }

        for (const auto& button : buttons)
            EXPECT_TRUE (box.withZeroOrigin().contains (button)) << button.toString();
    }
}

namespace
{
/** An installation of the rows of "large-vst3" through the install button,
    sampling the window from a timer during the long write of the 64-bit
    VST3 row. With `cancel`, the timer presses "Cancel" at its first tick
    during that write; with `lastRow`, the AAX row after it is unticked, so
    that the long write is the run's last. At each tick the timer also
    clicks the 32-bit VST row's toggle through the window: a run takes no
    clicks on the rows. True when the outcome is as it must be. */
bool installWithALongWrite (bool cancel, bool lastRow)
{
    Installer installer ("large-vst3");
    installer.agree();
    auto& c = *installer.component;
    TempFolder temp;

    for (auto* row : c.targets)
    {
        choose (row, temp / row->getSettingsId());
        row->enableToggle.setToggleState (true, juce::dontSendNotification); // AAX is off without Avid's folder
    }

    if (lastRow)
        installer.row ("AAX_64")->enableToggle.setToggleState (false, juce::dontSendNotification);

    c.setBounds (0, 0, 800, 600);
    c.addToDesktop (0);
    c.setVisible (true);
    auto& toggle = installer.row ("VST_32")->enableToggle;
    int toggleClicks = 0;
    toggle.onClick = [&]
    { ++toggleClicks; };
    const auto toggleCentre = c.getLocalPoint (&toggle, toggle.getLocalBounds().getCentre()).toFloat();

    // The fourth of five rows writes 128 MB: its share is 3/5 to 4/5. Its
    // file is written beside its place and moved there whole.
    const auto target = temp / "VST3_64" / "Lumetra.vst3";
    constexpr juce::int64 size = 128 << 20;
    const auto isBeingWritten = [&]
    {
        for (const auto& f : target.getParentDirectory().findChildFiles (juce::File::findFiles, false))
            if (f != target && f.getSize() < size)
                return true;

        return false;
    };
    const auto rowStart = 3.0f / 5.0f;
    const auto rowEnd = 4.0f / 5.0f;
    int ticksDuringTheWrite = 0, ticksAfterTheCancel = 0;
    std::set<float> barAfterTheCancel;

    // The timer finds the write; the samples after its first tick come from
    // a pipe of our own. The timer thread posts its next message only once
    // it has been scheduled after the callback, so a turn that follows at
    // once can find an empty queue; and anything posted during a turn is
    // handled in that same turn, at the same bar. A ready descriptor is
    // called once per dispatch, and a sample that sleeps outlasts the turn's
    // 20 ms: each byte in the pipe is one sample at the next block's turn.
    int pipeEnds[2] = {};

    if (::pipe (pipeEnds) != 0)
        return false;

    std::function<void (bool)> sample = [&] (bool fromPipe)
    {
        const auto value = c.progress->value;

        if (! (value > rowStart && value < rowEnd && isBeingWritten()))
            return;

        if (++ticksDuringTheWrite == 1 && cancel)
        {
            c.buttonClicked (&c.cancelButton);
        }
        else if (cancel)
        {
            ++ticksAfterTheCancel;
            barAfterTheCancel.insert (value);
        }

        if (auto* peer = c.getPeer())
            for (int mods : { (int) juce::ModifierKeys::leftButtonModifier, 0 })
                peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, toggleCentre, juce::ModifierKeys (mods), 0.0f, 0.0f, juce::Time::currentTimeMillis());

        // The window gets a turn at most every 100 ms of the write: on a fast
        // disk the rest of a 128 MB write can take less than two. A slow
        // sample makes the next block's turn due at once.
        if (ticksDuringTheWrite == 1)
            [[maybe_unused]]
            const auto written = ::write (pipeEnds[1], "sss", 3);

        if (fromPipe)
            juce::Thread::sleep (100);
    };

    juce::LinuxEventLoop::registerFdCallback (pipeEnds[0], [&] (int fd)
                                              {
                                                  char byte;
                                                  if (::read (fd, &byte, 1) == 1)
                                                      sample (true); });

    struct Sampler : juce::Timer
    {
        std::function<void()> onTick;
        void timerCallback() override { onTick(); }
    } sampler;

    sampler.onTick = [&]
    { sample (false); };
    sampler.startTimer (5);

    ModalAnswerer answerer;
    answerer.answer ("Please confirm the installation settings:", "Install Now!");
    c.buttonClicked (&c.installButton);
    sampler.stopTimer();
    juce::LinuxEventLoop::unregisterFdCallback (pipeEnds[0]);
    ::close (pipeEnds[0]);
    ::close (pipeEnds[1]);

    // Cancelled or not, the file being written is written whole; a cancel
    // stops the run before the next row, and during the last row as well
    // it ends with the cancellation's box. Meanwhile the window paints on
    // and its bar moves.
    const auto nextRow = temp / "AAX_64" / "Lumetra.aaxplugin";
    const auto closing = answerer.seen.empty() ? juce::String() : answerer.seen.back().title;
    std::fprintf (stderr, "timer ticks during the write: %d, after the cancel %d with %d bar positions; clicks on a row: %d; file %lld bytes; next row %s; boxes %d, the last \"%s\"\n", ticksDuringTheWrite, ticksAfterTheCancel, (int) barAfterTheCancel.size(), toggleClicks, (long long) target.getSize(), nextRow.exists() ? "written" : "not written", (int) answerer.seen.size(), closing.toRawUTF8());
    return ticksDuringTheWrite > 1 && target.getSize() == size && nextRow.exists() == ! (cancel || lastRow)
           && toggleClicks == 0 && answerer.seen.size() == 2
           && closing == (cancel ? "Installation canceled!" : "Installation has finished!")
           && (! cancel || (ticksAfterTheCancel > 0 && barAfterTheCancel.size() > 1));
}
} // namespace

TEST (Run, TheWindowAnswersDuringALongWriteAndTheBarFollowsItsBytes)
{
    // A run ends with a quit request, which would stay with this process:
    // each run goes in a child.
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    EXPECT_EXIT (std::_Exit (installWithALongWrite (false, false) ? 0 : 1), ::testing::ExitedWithCode (0), "");
    EXPECT_EXIT (std::_Exit (installWithALongWrite (true, false) ? 0 : 1), ::testing::ExitedWithCode (0), "");
    EXPECT_EXIT (std::_Exit (installWithALongWrite (true, true) ? 0 : 1), ::testing::ExitedWithCode (0), "");
}

TEST (Run, ARunCarriesOutThePlanThatWasConfirmed)
{
    // Ticking a row or changing a folder after the summary, or unticking a
    // row whose write failed, changed what the run did and how it ended. The
    // run ends the application, so it runs in a child process.
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    EXPECT_EXIT (
        {
            Installer installer ("complete");
            installer.agree();
            TempFolder temp;
            auto& c = *installer.component;
            const auto choose = [&] (const char* id, const juce::File& folder)
            { installer.row (id)->locationChooser.setCurrentFile (folder, false, juce::dontSendNotification); };

            choose ("VST_32", temp / "plan");
            choose ("VST3_32", temp / "plan32");
            choose ("VST3_64", temp / "plan");
            makeFile (temp / "blocked", "a file where the folder must go");
            choose ("VST_64", temp / "blocked");
            installer.row ("VST_32")->enableToggle.setToggleState (false, juce::dontSendNotification);
            installer.row ("AAX_64")->enableToggle.setToggleState (false, juce::dontSendNotification);

            ModalAnswerer answerer;
            answerer.answer ("Please confirm the installation settings:", "Install Now!", [&]
                             {
                                 installer.row ("VST_32")->enableToggle.setToggleState (true, juce::dontSendNotification);
                                 choose ("VST3_64", temp / "elsewhere"); });
            answerer.answer ("An error has occurred", "Ignore", [&]
                             { installer.row ("VST_64")->enableToggle.setToggleState (false, juce::dontSendNotification); });
            answerer.answer ("An error has occurred", "Ignore");
            c.buttonClicked (&c.installButton);

            const auto closing = answerer.seen.empty() ? SeenBox() : answerer.seen.back();
            const auto ok = ! (temp / "plan/Lumetra.dll").exists() && (temp / "plan/Lumetra.vst3").existsAsFile()
                            && (temp / "plan32/Lumetra.vst3").existsAsFile() && ! (temp / "elsewhere").exists()
                            && closing.title == "Installation incomplete!" && closing.message.trim() == "These were not installed:\nVST 64bit";
            std::_Exit (ok ? 0 : 1);
        },
        ::testing::ExitedWithCode (0),
        "");
}
