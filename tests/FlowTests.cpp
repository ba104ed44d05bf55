// Install and uninstall runs of the whole program, driven through its window,
// on Linux into temporary folders that stand in for the program-files folders
// of 64-bit Windows.

#include "support/RunInstaller.h"
#include "support/ScopedMount.h"
#include "support/TestSupport.h"

using namespace testing_support;
using namespace engine;

namespace
{
// The folders of one pretended computer: a home for the settings and two program-files folders.
// Tests that start the program several times with the same Machine see what the earlier run left
// behind.
struct Machine
{
    Machine()
    {
        x86.createDirectory();
        x64.createDirectory();
    }

    std::map<juce::String, juce::String> environment() const
    {
        // The variable for program files names the x86 folder alone. The 64-bit files are
        // nevertheless expected in its sibling without " (x86)", so the two folder names below
        // must keep that relation. A test gets a 32-bit system by erasing KESTRUNE_TEST_64BIT.
        return { { "HOME", home.folder.getFullPathName() },
                 { "KESTRUNE_TEST_64BIT", "1" },
                 { "KESTRUNE_TEST_PROGRAM_FILES", x86.getFullPathName() } };
    }

    // Lies below HOME as set in environment, so a run reads and writes the settings of this
    // Machine and not those of the user running the tests.
    juce::File settingsFile() const { return home / "Orvane/Kestrune/Kestrune.settings"; }

    // Must stay above x86 and x64, whose initial values are built from root.
    TempFolder home, root;
    juce::File x86 = root / "Program Files (x86)";
    juce::File x64 = root / "Program Files";
};

// Answers to boxes come first, as title=button, then the steps in the order they run. The text
// ends without a semicolon, so a test that appends more has to start with one.
const char* installScript = "box:Please confirm the installation settings:=Install Now!;box:Installation has finished!=OK;"
                            "click:I Agree;ready;click:Install Now!";
} // namespace

TEST (Flow, InstallEveryRowThenProposeTheSameFoldersThenUninstall)
{
    // The AAX row is ticked just if the folder made in the next line exists; without it four rows
    // would be installed instead of five.
    Machine m;
    (m.x64 / "Common Files/Avid/Audio/Plug-Ins").createDirectory();

    auto install = runInstaller (autopilotExecutable(), installScript, "complete", m.environment());
    ASSERT_TRUE (install.finished);
    EXPECT_EQ (install.returnValue, 0);

    // The order is that of the rows: VST 32 and 64 bit, VST3 32 and 64 bit, AAX. Later checks pick
    // files[0] and files[3] by position, so it must not change.
    const juce::File files[] = { m.x86 / "VSTPlugins/Orvane/Lumetra.dll", m.x64 / "VSTPlugins/Orvane/Lumetra.dll", m.x86 / "Common Files/VST3/Orvane/Lumetra.vst3", m.x64 / "Common Files/VST3/Orvane/Lumetra.vst3", m.x64 / "Common Files/Avid/Audio/Plug-Ins/Orvane/Lumetra.aaxplugin/Contents/x64/Lumetra.aaxplugin" };

    for (auto& f : files)
        EXPECT_TRUE (f.existsAsFile()) << f.getFullPathName();

    // The confirmation listed what was created, and one line for the volume.
    auto confirmation = install.boxes().fromFirstOccurrenceOf ("Please confirm the installation settings:|", false, false);
    // Line breaks inside a box arrive as a backslash and an n, because the program's output is
    // read line by line. Expected texts therefore write them as two characters.
    EXPECT_TRUE (confirmation.startsWith ("The following directories will be created:\\n" + (m.x86 / "VSTPlugins/Orvane").getFullPathName()))
        << confirmation;
    EXPECT_TRUE (confirmation.contains ("The following files will be created:\\n"));
    EXPECT_TRUE (confirmation.contains ("Required additional space on '"));
    EXPECT_FALSE (confirmation.contains ("Warning!:"));

    auto settings = juce::parseXML (m.settingsFile());
    ASSERT_NE (settings, nullptr);
    // Two keys for each of the five rows.
    EXPECT_EQ (settings->getNumChildElements(), 10);
    // Kept to show at the end that uninstalling leaves the settings as they were, so that a later
    // install can propose the same folders again.
    const auto settingsBefore = m.settingsFile().loadFileAsString();

    // A second start proposes the same folders and offers "Uninstall".
    auto second = runInstaller (autopilotExecutable(), "click:I Agree;ready;dump;quit", "complete", m.environment());
    ASSERT_TRUE (second.finished);
    EXPECT_TRUE (second.saw ("ROW VST 32bit|" + files[0].getParentDirectory().getFullPathName() + "|enabled|on"));
    EXPECT_TRUE (second.saw ("ROW VST3 64bit|" + files[3].getParentDirectory().getFullPathName() + "|enabled|on"));
    EXPECT_TRUE (second.saw ("ROW AAX 64bit|" + (m.x64 / "Common Files/Avid/Audio/Plug-Ins/Orvane").getFullPathName() + "|enabled|on"));
    EXPECT_TRUE (second.saw ("UNINSTALL visible|enabled"));

    auto uninstall = runInstaller (autopilotExecutable(),
                                   "box:Uninstalling: =Uninstall Now!;box:Uninstallation has finished!=OK;click:I Agree;ready;click:Uninstall",
                                   "complete",
                                   m.environment());
    ASSERT_TRUE (uninstall.finished);
    EXPECT_EQ (uninstall.returnValue, 0);
    EXPECT_TRUE (uninstall.boxes().contains ("Uninstalling: |The following files will be removed:\\n" + files[0].getFullPathName()));

    // exists and not existsAsFile, so a folder left under one of these names would fail too.
    for (auto& f : files)
        EXPECT_FALSE (f.exists()) << f.getFullPathName();

    // The whole bundle folder has to go, not just the binary checked above, while the vendor
    // folders around the products stay.
    EXPECT_FALSE ((m.x64 / "Common Files/Avid/Audio/Plug-Ins/Orvane/Lumetra.aaxplugin").exists());
    EXPECT_TRUE ((m.x64 / "Common Files/Avid/Audio/Plug-Ins/Orvane").isDirectory());
    EXPECT_TRUE (files[0].getParentDirectory().isDirectory());
    EXPECT_EQ (m.settingsFile().loadFileAsString(), settingsBefore);
}

TEST (Flow, OneRunOfAProductsInstallerAtATime)
{
    Machine m;
    // The first run waits for this file before it clicks "Install Now!". The test makes it once
    // the other starts have been checked, so they surely overlap with the first.
    const auto goAhead = m.root / "go-ahead";

    // A first run that holds at its rows until the test lets it install.
    RunningInstaller first (autopilotExecutable(),
                            "box:Please confirm the installation settings:=Install Now!;box:Installation has finished!=OK;"
                            "click:I Agree;ready;file:"
                                + goAhead.getFullPathName() + ";click:Install Now!",
                            "complete",
                            m.environment());
    // Without this wait the second start could come before the first has its lock, and the outcome
    // would depend on timing.
    ASSERT_TRUE (first.waitForLine ("STEP ready"));

    // A second start of the same product's installer says so and touches
    // nothing; another product's starts as usual.
    auto second = runInstaller (autopilotExecutable(), "box:Already running=OK;click:I Agree;ready;quit", "complete", m.environment());
    // The steps after the box answer are there for the case that no box comes: the run would then
    // go on to quit and fail the checks below instead of hanging.
    ASSERT_TRUE (second.finished);
    EXPECT_EQ (second.returnValue, 4001);
    // The process hands on just the low 8 bits of its code: 4001 % 256 is 161. returnValue is the
    // full number.
    EXPECT_EQ (second.exitCode, 4001 % 256);
    EXPECT_EQ (second.boxes(), "Already running|The installer of Lumetra is already running.");
    // The program ended at the box, before the first step of the script could run.
    EXPECT_FALSE (second.saw ("STEP click:I Agree"));

    // Shows that the lock belongs to one product: this run starts while the first still holds its
    // own.
    auto other = runInstaller (autopilotExecutable(), "click:Cancel", "other-product", m.environment());
    ASSERT_TRUE (other.finished);
    EXPECT_EQ (other.returnValue, 0);
    EXPECT_EQ (other.boxes(), "");

    // The first goes on as if alone.
    makeFile (goAhead, "go");
    // Waits for the first run to end and collects its lines, which now include the steps after the
    // go-ahead.
    auto install = first.finish();
    ASSERT_TRUE (install.finished);
    EXPECT_EQ (install.returnValue, 0);
    EXPECT_TRUE (install.saw ("BOX Installation has finished!|"));
    EXPECT_TRUE ((m.x64 / "VSTPlugins/Orvane/Lumetra.dll").existsAsFile());

    // A run killed while it holds the lock blocks no later one.
    {
        RunningInstaller killed (autopilotExecutable(), "click:I Agree;ready", "complete", m.environment());
        // Reaching the rows shows that the run got past the lock, so the kill hits a process that
        // holds it.
        ASSERT_TRUE (killed.waitForLine ("STEP ready"));
        killed.kill();
    }

    // The lock must not outlast its process: this start shows no box and gets to its rows like a
    // first one.
    auto next = runInstaller (autopilotExecutable(), "click:I Agree;ready;quit", "complete", m.environment());
    ASSERT_TRUE (next.finished);
    EXPECT_EQ (next.returnValue, 0);
    EXPECT_EQ (next.boxes(), "");
    EXPECT_TRUE (next.saw ("STEP ready"));
}

TEST (Flow, ALockThatCannotBeMadeLetsTheRunGoOnAndIsLogged)
{
    // A file where the settings' folder would be: the lock file beside the
    // settings cannot be made. The lock guards against a second run; it is
    // no condition for the first.
    Machine m;
    // The settings belong in Orvane/Kestrune below the home folder. With a plain file named Orvane
    // neither folder can be made, whatever rights the test runs with.
    makeFile (m.home / "Orvane", "not a folder");

    // The answer for "Already running" is there so that a wrongly shown box would be closed and
    // recorded, and the check for no boxes would fail.
    auto run = runInstaller (autopilotExecutable(), "box:Already running=OK;click:I Agree;ready;ctrlalt;log;quit", "complete", m.environment());
    ASSERT_TRUE (run.finished);
    EXPECT_EQ (run.returnValue, 0);
    EXPECT_EQ (run.boxes(), "");
    EXPECT_TRUE (run.lines.joinIntoString ("\n").contains ("No lock against a second run: ")) << run.lines.joinIntoString ("\n");
}

TEST (Flow, CancelInTheSecondOfFiveRowsKeepsTheFirstAndTouchesNoOther)
{
    Machine m;
    // The 32-bit row comes first and uses the other program-files folder, so it succeeds. The
    // second row cannot make its folder where this file lies, which brings up the error box.
    makeFile (m.x64 / "VSTPlugins/Orvane", "a file where the VST 64bit folder must go");

    auto run = runInstaller (autopilotExecutable(),
                             juce::String (installScript) + ";box:An error has occurred=Cancel Installation;box:Installation canceled!=OK",
                             "complete",
                             m.environment());
    ASSERT_TRUE (run.finished);
    EXPECT_EQ (run.returnValue, 1); // it had written a row
    EXPECT_TRUE (run.boxes().contains ("Installation canceled!|"));
    EXPECT_FALSE (run.boxes().contains ("Installation has finished!"));

    EXPECT_TRUE ((m.x86 / "VSTPlugins/Orvane/Lumetra.dll").existsAsFile());
    // The three rows after the cancelled one would write below these two folders. That neither
    // exists shows that those rows did not even begin.
    EXPECT_FALSE ((m.x86 / "Common Files").exists());
    EXPECT_FALSE ((m.x64 / "Common Files").exists());

    auto settings = juce::parseXML (m.settingsFile());
    ASSERT_NE (settings, nullptr);
    EXPECT_EQ (settings->getNumChildElements(), 2); // the first row's two keys
}

TEST (Flow, NotEnoughSpaceInstallsNothing)
{
    Machine m;
    // Mounted over the x86 folder, so the 32-bit rows get a volume of their own while the 64-bit
    // rows keep the one of the temporary folder.
    ScopedMount volume (m.x86, 64);

    if (! volume.mounted)
        GTEST_SKIP() << "this machine allows no tmpfs mounts";

    volume.fill();
    // The script goes on for half a second after the box is due and then quits by itself, since
    // the box leaves the window open.
    auto run = runInstaller (autopilotExecutable(), "box:Not Enough Space!=OK;click:I Agree;ready;click:Install Now!;wait:500;quit", "complete", m.environment());
    ASSERT_TRUE (run.finished);
    // The small volume is named by its mount point; the other volume has room.
    EXPECT_TRUE (run.boxes().startsWith ("Not Enough Space!|")) << run.boxes();
    // The two 32-bit files are small, 750 and 1050 bytes as listed in the next test, yet the box
    // asks for 1 MB: the need is not rounded down to 0.
    EXPECT_TRUE (run.boxes().contains ("\\nWarning!:Required additional space on '" + m.x86.getFullPathName() + " ': 1 MB   Free space on disk: 0 MB\\n"))
        << run.boxes();
    EXPECT_FALSE (run.boxes().contains ("Please confirm"));
    // The 64-bit volume had room, but one volume that is too small holds back the whole
    // installation.
    EXPECT_FALSE ((m.x64 / "Common Files").exists());
}

TEST (Flow, CancelDuringARunStopsItBetweenRowsWithEveryFileWhole)
{
    Machine m;
    // "Cancel" is clicked straight after "Install Now!", so it is open how many rows are done by
    // then. The checks below hold for each outcome that is allowed instead of expecting a fixed
    // number.
    auto run = runInstaller (autopilotExecutable(),
                             "box:Please confirm the installation settings:=Install Now!;click:I Agree;ready;click:Install Now!;click:Cancel",
                             "complete",
                             m.environment());
    ASSERT_TRUE (run.finished);

    EXPECT_FALSE (run.boxes().contains ("Installation has finished!"));

    struct Expected
    {
        juce::File file;
        juce::int64 size;
    };
    // The four plain files with their sizes in the archive. A row stopped in the middle would show
    // up as a file of another size.
    const Expected rows[] = { { m.x86 / "VSTPlugins/Orvane/Lumetra.dll", 750 },
                              { m.x64 / "VSTPlugins/Orvane/Lumetra.dll", 1000 },
                              { m.x86 / "Common Files/VST3/Orvane/Lumetra.vst3", 1050 },
                              { m.x64 / "Common Files/VST3/Orvane/Lumetra.vst3", 1400 } };
    int written = 0;

    for (auto& row : rows)
    {
        if (row.file.exists())
        {
            ++written;
            // A file is there in full or not at all; which ones are there is left open.
            EXPECT_EQ (row.file.getSize(), row.size) << row.file.getFullPathName();
        }
    }

    // At least one of the four must be absent, or the click had no effect on the run.
    EXPECT_LT (written, 4);
    EXPECT_FALSE ((m.x64 / "Common Files/Avid").exists());

    // "Cancel" may land before the confirmation, which touches nothing.
    EXPECT_EQ (run.returnValue, written > 0 ? 1 : 0);
}

TEST (Flow, TheClosingBoxSaysWhetherEveryTickedRowWasWritten)
{
    struct Case
    {
        const char* archive;
        int internalErrors; // boxes for entries that do not read whole
        const char* closingBox;
        int returnValue;
        // Counts the two dll and two vst3 files. The AAX bundle is not among them, so its row
        // shows in settingsKeys alone.
        int pluginFiles;
        // Two for each row that was installed: 10 for five rows, 8 when one fails, 0 when there is
        // no settings file.
        int settingsKeys;
    };
    // In the damaged-vst3 case one of the four files is absent, which gives 3 files and 8 keys. In
    // the damaged case the failing row is AAX, so the files stay at 4 while the keys still drop to
    // 8.
    const Case cases[] = {
        // ZIP64 records wherever they can be: read as the plain ones.
        { "zip64-everywhere", 0, "Installation has finished!|", 0, 4, 10 },
        { "damaged-vst3", 1, "Installation incomplete!|These were not installed:\\nVST3 64bit\\n", 1, 3, 8 },
        { "nothing-readable", 6, "Installation failed!|Nothing was installed.", 1, 0, 0 },
        // One file of the bundle does not read whole: the bundle is not put in
        // place, nor its folder stored; the other rows are installed.
        { "damaged", 1, "Installation incomplete!|These were not installed:\\nAAX 64bit\\n", 1, 4, 8 },
    };

    for (const auto& c : cases)
    {
        Machine m;
        (m.x64 / "Common Files/Avid/Audio/Plug-Ins").createDirectory(); // the AAX row is ticked
        // The part before the bar is the title, which the script needs for its answer; the full
        // text is compared further down.
        const auto title = juce::String (c.closingBox).upToFirstOccurrenceOf ("|", false, false);
        // One answer is given for each expected error box. A box more than expected would find no
        // answer, and the run would not finish.
        const auto script = "box:Please confirm the installation settings:=Install Now!;"
                            + juce::String::repeatedString ("box:Internal Error=OK;", c.internalErrors)
                            + "box:" + title + "=OK;click:I Agree;ready;click:Install Now!";

        auto run = runInstaller (autopilotExecutable(), script, c.archive, m.environment());
        ASSERT_TRUE (run.finished) << c.archive << "\n"
                                   << run.boxes();
        EXPECT_EQ (run.returnValue, c.returnValue) << c.archive;
        // The closing box has to be the last one, so the end of the text is compared; error boxes
        // may come before it.
        EXPECT_TRUE (run.boxes().endsWith (c.closingBox)) << c.archive << "\n"
                                                          << run.boxes();
        EXPECT_EQ (run.boxes().contains ("Installation has finished!"), c.returnValue == 0) << c.archive;

        int files = 0;
        // The search is limited to files, and links are not told apart from them by the pattern,
        // so existsAsFile decides what counts.
        for (const auto& entry : juce::RangedDirectoryIterator (m.root.folder, true, "Lumetra.dll;Lumetra.vst3", juce::File::findFiles))
            files += entry.getFile().existsAsFile() ? 1 : 0;

        EXPECT_EQ (files, c.pluginFiles) << c.archive;

        // parseXML gives a null pointer when there is no file to read, as after a run that
        // installed nothing. That counts as 0 keys.
        const auto settings = juce::parseXML (m.settingsFile());
        EXPECT_EQ (settings != nullptr ? settings->getNumChildElements() : 0, c.settingsKeys) << c.archive;
    }
}

TEST (Flow, ACancelBeforeTheRunReturnsZero)
{
    struct Case
    {
        const char* script;
        int returnValue;
    };
    // Cancelling the confirmation keeps the window open, so the second script needs its own quit;
    // the first ends with the click.
    const Case cases[] = {
        { "click:Cancel", 0 }, // the licence screen
        { "box:Please confirm the installation settings:=Cancel;click:I Agree;ready;click:Install Now!;wait:300;quit", 0 },
    };

    for (const auto& c : cases)
    {
        Machine m;
        auto run = runInstaller (autopilotExecutable(), c.script, "complete", m.environment());
        ASSERT_TRUE (run.finished) << c.script;
        EXPECT_EQ (run.returnValue, c.returnValue) << c.script << "\n"
                                                   << run.boxes();
        EXPECT_FALSE (run.boxes().contains ("has finished!")) << c.script;
    }
}

TEST (Flow, NothingTickedTouchesNothingAndKeepsTheWindow)
{
    struct Case
    {
        const char* what;
        // False removes the variable that makes the program see a 64-bit system, which disables
        // the 64-bit rows.
        bool is64Bit;
        bool installFirst; // so that "Uninstall" is enabled
        const char* button;
        const char* box;
    };
    const Case cases[] = {
        { "install", true, false, "Install Now!", "Nothing to install|No row is ticked: nothing was installed." },
        // The disabled 64-bit rows stay ticked, but take no part.
        { "install on a 32-bit system", false, false, "Install Now!", "Nothing to install|No row is ticked: nothing was installed." },
        { "uninstall", true, true, "Uninstall", "Nothing to uninstall|No row is ticked: nothing was removed." },
    };

    for (const auto& c : cases)
    {
        Machine m;
        auto environment = m.environment();

        if (! c.is64Bit)
            environment.erase ("KESTRUNE_TEST_64BIT");

        if (c.installFirst)
        {
            // The uninstall case needs something installed, or its button would be disabled and
            // the click would prove nothing.
            ASSERT_EQ (runInstaller (autopilotExecutable(), installScript, "complete", environment).returnValue, 0) << c.what;
        }

        // Taken after the optional install, so the comparison at the end covers just the run with
        // no row ticked.
        const auto before = filesBelow (m.root.folder);
        const auto title = juce::String (c.box).upToFirstOccurrenceOf ("|", false, false);

        // The window is still there after the box: the steps after it run. A
        // confirmation, which must not come, is cancelled.
        auto run = runInstaller (autopilotExecutable(),
                                 "box:" + title + "=OK;box:Please confirm the installation settings:=Cancel;box:Uninstalling: =Cancel;"
                                     + "click:I Agree;ready;untick;click:" + c.button + ";answered:1;wait:300;dump;close",
                                 "complete",
                                 environment);
        ASSERT_TRUE (run.finished) << c.what;
        EXPECT_EQ (run.returnValue, 0) << c.what;
        // Compared as a whole, so a confirmation or an error box beside the expected one fails the
        // test.
        EXPECT_EQ (run.boxes(), juce::String (c.box)) << c.what;
        EXPECT_TRUE (run.saw ("STEP close")) << c.what;
        // In the uninstall case this shows that the files installed before are still there; in the
        // other two that not even a folder was made.
        EXPECT_EQ (filesBelow (m.root.folder), before) << c.what;
    }
}

TEST (Flow, AnUninstallThatCouldNotRemoveEveryRowSaysSo)
{
    Machine m;
    ScopedMount volume (m.x86, 16384); // room for the plan's 10 MB reserve

    if (! volume.mounted)
        GTEST_SKIP() << "this machine allows no tmpfs mounts";

    auto install = runInstaller (autopilotExecutable(), installScript, "complete", m.environment());
    ASSERT_TRUE (install.finished);
    ASSERT_EQ (install.returnValue, 0) << install.boxes();
    // From here until remount (false), files on the x86 volume cannot be removed. The x64 folder
    // lies outside it and is not affected.
    ASSERT_TRUE (volume.remount (true));

    // One "Ignore" for each of the two 32-bit rows. Ignoring lets the run go on, so the 64-bit
    // rows are still removed.
    auto run = runInstaller (autopilotExecutable(),
                             "box:Uninstalling: =Uninstall Now!;box:An error has occurred=Ignore;box:An error has occurred=Ignore;"
                             "box:Uninstallation incomplete!=OK;click:I Agree;ready;click:Uninstall",
                             "complete",
                             m.environment());
    // Stands before the first check of the run, because a failing ASSERT returns from the test at
    // once and would leave the volume as it was.
    volume.remount (false);
    ASSERT_TRUE (run.finished) << run.boxes();
    EXPECT_EQ (run.returnValue, 1);
    // The rows are named in their order in the window, and just those that failed: the 64-bit rows
    // do not appear.
    EXPECT_TRUE (run.boxes().endsWith ("Uninstallation incomplete!|These were not removed:\\nVST 32bit\\nVST3 32bit\\n")) << run.boxes();
    // The failed row's file is still in place, while the same product's 64-bit file is gone: one
    // failure did not stop the rest.
    EXPECT_TRUE ((m.x86 / "VSTPlugins/Orvane/Lumetra.dll").existsAsFile());
    EXPECT_FALSE ((m.x64 / "VSTPlugins/Orvane/Lumetra.dll").exists());
}
