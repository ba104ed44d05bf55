// The installer driven from a script, for the tests of the whole program.
//
//   KESTRUNE_TEST_ARCHIVE  product archive to open instead of the appended one
//   KESTRUNE_TEST_64BIT    "1": behave as under 64-bit Windows
//   KESTRUNE_TEST_PROGRAM_FILES  the program-files folder to report
//   KESTRUNE_AUTOPILOT     steps separated by ";":
//     box:<title>=<button>   answer the next box with this title (any time)
//     box:<title>=<button>@<ms>  the same, once that box has been open for ms
//                            milliseconds (to answer "Retry" after a holder
//                            has let go of a file)
//     click:<button text>    click a visible main-window button, in turn
//     wait:<ms>              pause the steps
//     ready                  wait until the start-up search has ended
//     file:<path>            wait until that file exists (a test's go-ahead)
//     answered:<n>           wait until n boxes have been answered in all
//                            (a click's run lets later clicks through)
//     untick                 switch off every enabled row, as clicks on them would
//     dump                   print the rows and folders (and, under Windows,
//                            whether the main window is an OLE drop target)
//     log                    print the log view's text as "LOG <text>"
//     ctrlalt                Ctrl+Alt click on the main component
//     quit                   ask the application to quit
//     close                  the main window's close button
//
// Every message box is printed as "BOX <title>|<message>" (line breaks as
// "\n"), every executed step as "STEP <step>", and at the end the full
// return value as "SHUTDOWN <code>". Before each of these lines, the time
// spent so far in the 50 ms message-loop runs is printed as
// "MESSAGE LOOP <ms>", so that benchmarks can take those runs apart.

// Beside this file: the benchmark trees build it without tests/ on the
// include path.
#include "BoxText.h"

#include "app/EntryPoint.h"
#include "app/KestruneApplication.h"
#include "app/MainWindow.h"
#include "targets/PluginLocationInstaller.h"
#include "wizard/MainContentComponent.h"
#include "wizard/ProgressComponent.h"
#include "wizard/WindowKeepAlive.h"

#include <cstdio>

using namespace engine;
using namespace wizard;
using namespace app;

#if JUCE_WINDOWS
namespace
{
// RegisterDragDrop keeps a window's drop target in this property (Windows'
// OLE and Wine's alike).
bool isOleDropTarget (juce::Component* window)
{
    using GetPropFunction = void*(__stdcall*) (void*, const wchar_t*);
    juce::DynamicLibrary user32 ("user32.dll");
    auto* getProp = reinterpret_cast<GetPropFunction> (user32.getFunction ("GetPropW"));
    auto* peer = window != nullptr ? window->getPeer() : nullptr;
    return getProp != nullptr && peer != nullptr && getProp (peer->getNativeHandle(), L"OleDropTargetInterface") != nullptr;
}
} // namespace
#endif

namespace
{
void say (const juce::String& line)
{
    std::printf ("%s\n", line.replace ("\r", "\\r").replace ("\n", "\\n").toRawUTF8());
    std::fflush (stdout);
}

void sayEvent (const juce::String& line)
{
    say ("MESSAGE LOOP " + juce::String ((double) WindowKeepAlive::getMessageLoopMicroseconds() / 1000.0, 1));
    say (line);
}

MainContentComponent* findMainComponent()
{
    for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
        if (auto* window = dynamic_cast<juce::DocumentWindow*> (juce::TopLevelWindow::getTopLevelWindow (i)))
            if (auto* main = dynamic_cast<MainContentComponent*> (window->getContentComponent()))
                return main;

    return nullptr;
}

juce::TextButton* findButton (juce::Component& root, const juce::String& text)
{
    for (auto* child : root.getChildren())
    {
        if (auto* button = dynamic_cast<juce::TextButton*> (child))
            if (button->getButtonText() == text && button->isShowing() && button->isEnabled())
                return button;

        if (auto* found = findButton (*child, text))
            return found;
    }

    return nullptr;
}

class Autopilot : private juce::Timer,
                  private juce::FocusChangeListener
{
public:
    explicit Autopilot (const juce::String& script)
    {
        steps.addTokens (script, ";", {});
        steps.removeEmptyStrings();

        for (int i = steps.size(); --i >= 0;)
        {
            if (steps[i].startsWith ("box:"))
            {
                answers.insert (0, steps[i].substring (4));
                steps.remove (i);
            }
        }

        // A box is seen as it takes the focus, not only on the next tick: the
        // benchmarks time the plan up to the confirmation box.
        juce::Desktop::getInstance().addFocusChangeListener (this);
        startTimer (50);
    }

    ~Autopilot() override
    {
        juce::Desktop::getInstance().removeFocusChangeListener (this);
    }

private:
    void globalFocusChanged (juce::Component*) override
    {
        handleBox();
    }

    void timerCallback() override
    {
        if (handleBox())
            return;

        if (juce::Time::getMillisecondCounter() < resumeAt || steps.isEmpty())
            return;

        auto* main = findMainComponent();
        const auto step = steps[0];

        if (step.startsWith ("wait:"))
        {
            resumeAt = juce::Time::getMillisecondCounter() + (juce::uint32) step.substring (5).getIntValue();
        }
        else if (step.startsWith ("click:"))
        {
            auto* button = main != nullptr ? findButton (*main, step.substring (6)) : nullptr;

            if (button == nullptr)
                return; // not there yet: try again

            button->triggerClick();
        }
        else if (step.startsWith ("answered:"))
        {
            if (boxesAnswered < step.substring (9).getIntValue())
                return;
        }
        else if (step.startsWith ("file:"))
        {
            if (! juce::File (step.substring (5)).existsAsFile())
                return;
        }
        else if (step == "ready")
        {
            if (main == nullptr || ! main->uninstallButton.isVisible())
                return;
        }
        else if (step == "untick" && main != nullptr)
        {
            for (auto* row : main->targets)
                if (row->isEnabled())
                    row->enableToggle.setToggleState (false, juce::sendNotification);
        }
        else if (step == "dump" && main != nullptr)
        {
            say ("FACTS " + main->getProgramFilesFolder (false) + "|" + main->getProgramFilesFolder (true));

            for (auto* row : main->targets)
                say ("ROW " + row->enableToggle.getButtonText() + "|" + row->locationChooser.getCurrentFile().getFullPathName()
                     + "|" + (row->isEnabled() ? "enabled" : "disabled") + "|" + (row->enableToggle.getToggleState() ? "on" : "off"));

            say ("UNINSTALL " + juce::String (main->uninstallButton.isVisible() ? "visible" : "hidden") + "|"
                 + (main->uninstallButton.isEnabled() ? "enabled" : "disabled"));
#if JUCE_WINDOWS
            say ("WINDOW " + juce::String (isOleDropTarget (main->getTopLevelComponent()) ? "drop target" : "no drop target"));
#endif
        }
        else if (step == "log" && main != nullptr)
        {
            say ("LOG " + main->setupLog.getView().getText());
        }
        else if (step == "ctrlalt" && main != nullptr)
        {
            auto mods = juce::ModifierKeys (juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::altModifier
                                            | juce::ModifierKeys::leftButtonModifier);
            juce::MouseEvent event (juce::Desktop::getInstance().getMainMouseSource(), { 400.0f, 90.0f }, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, main, main, juce::Time::getCurrentTime(), { 400.0f, 90.0f }, juce::Time::getCurrentTime(), 1, false);
            main->mouseDown (event);
        }
        else if (step == "close" && main != nullptr)
        {
            if (auto* window = main->findParentComponentOfClass<juce::DocumentWindow>())
                window->closeButtonPressed();
        }
        else if (step == "quit")
        {
            juce::JUCEApplicationBase::quit();
        }
        else if (main == nullptr)
        {
            return;
        }

        sayEvent ("STEP " + step);
        steps.remove (0);
    }

    /** Prints a box the first time it is seen and answers it; true while one is open. */
    bool handleBox()
    {
        if (auto* alert = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent()))
        {
            if (alert != lastBox.getComponent() && alert->isShowing())
            {
                lastBox = alert;
                lastBoxOpenedAt = juce::Time::getMillisecondCounter();
                lastBoxAnswered = false;
                const auto title = alert->getName();
                sayEvent ("BOX " + title + "|" + testing_support::getBoxText (*alert));
            }

            if (alert == lastBox.getComponent() && ! lastBoxAnswered)
                answer (*alert);

            return true;
        }

        return false;
    }

    // The first answer for the box's title; a delayed one ("=<button>@<ms>")
    // waits on later ticks until the box has been open that long.
    void answer (juce::AlertWindow& alert)
    {
        for (int i = 0; i < answers.size(); ++i)
        {
            if (answers[i].upToFirstOccurrenceOf ("=", false, false) != alert.getName())
                continue;

            auto button = answers[i].fromFirstOccurrenceOf ("=", false, false);
            const auto delay = button.fromLastOccurrenceOf ("@", false, false);

            if (button.contains ("@") && delay.isNotEmpty() && delay.containsOnly ("0123456789"))
            {
                if (juce::Time::getMillisecondCounter() - lastBoxOpenedAt < (juce::uint32) delay.getIntValue())
                    return;

                button = button.upToLastOccurrenceOf ("@", false, false);
            }

            lastBoxAnswered = true;
            ++boxesAnswered;
            answers.remove (i);
            alert.triggerButtonClick (button);
            return;
        }
    }

    juce::StringArray steps, answers;
    juce::Component::SafePointer<juce::Component> lastBox;
    juce::uint32 lastBoxOpenedAt = 0;
    bool lastBoxAnswered = false;
    int boxesAnswered = 0;
    juce::uint32 resumeAt = 0;
};

class AutopilotApplication : public KestruneApplication
{
public:
    void initialise (const juce::String& commandLine) override
    {
        autopilot = std::make_unique<Autopilot> (juce::SystemStats::getEnvironmentVariable ("KESTRUNE_AUTOPILOT", {}));
        KestruneApplication::initialise (commandLine);
        say ("STARTED");
    }

    void shutdown() override
    {
        autopilot = nullptr;
        KestruneApplication::shutdown();
        // POSIX passes only the low 8 bits of the exit status on.
        sayEvent ("SHUTDOWN " + juce::String (getApplicationReturnValue()));
    }

protected:
    std::unique_ptr<juce::InputStream> openArchive() override
    {
        const auto path = juce::SystemStats::getEnvironmentVariable ("KESTRUNE_TEST_ARCHIVE", {});

        if (path.isEmpty())
            return KestruneApplication::openArchive();

        return std::make_unique<juce::FileInputStream> (juce::File (path));
    }

    SystemFacts getSystemFacts() override
    {
        auto facts = KestruneApplication::getSystemFacts();
        facts.is64Bit = facts.is64Bit || juce::SystemStats::getEnvironmentVariable ("KESTRUNE_TEST_64BIT", {}) == "1";
        facts.programFilesFolder = juce::SystemStats::getEnvironmentVariable ("KESTRUNE_TEST_PROGRAM_FILES", facts.programFilesFolder);
        return facts;
    }

private:
    std::unique_ptr<Autopilot> autopilot;
};
} // namespace

KESTRUNE_START_APPLICATION (AutopilotApplication)
