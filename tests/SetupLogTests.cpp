/*
 * Checks the text of the system report and the log window that a Ctrl+Alt click opens. Clicks are
 * made by hand and passed straight to the main component's mouseDown, which fills the log's view
 * with the report, the command line and the notes, and shows the window. The window is made at the
 * first such click and afterwards just hidden and shown, while the view exists from the start and
 * takes status lines even before it. Two moments give two different reports, so the clock lines
 * are blanked before texts are compared.
 */
#include "setuplog/SystemReport.h"
#include "support/TestSupport.h"

using namespace testing_support;
using namespace setuplog;
using namespace wizard;

namespace
{
// Builds a single click whose press and current event share one position and time, so it does not
// look like a drag.
juce::MouseEvent clickOn (juce::Component& component, juce::ModifierKeys mods)
{
    const juce::Point<float> where { 400.0f, 90.0f };
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), where, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &component, &component, now, where, now, 1, false };
}

const juce::ModifierKeys ctrlAltClick { juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::altModifier
                                        | juce::ModifierKeys::leftButtonModifier };

// The report's lines, in order; empty strings are the blank lines between
// its groups.
const char* const reportLabels[] = {
    "Time and date:",
    "System up-time:",
    "Compilation date:",
    "",
    "Operating system:",
    "Host name:",
    "Device type:",
    "User logon name:",
    "Full user name:",
    "User region:",
    "User language:",
    "Display language:",
    "",
    "Number of logical CPUs:",
    "Number of physical CPUs:",
    "Memory size:",
    "CPU vendor:",
    "CPU model:",
    "CPU speed:",
    "CPU has MMX:",
    "CPU has SSE:",
    "CPU has SSE2:",
    "CPU has SSE3:",
    "CPU has SSSE3:",
    "CPU has SSE4.1:",
    "CPU has SSE4.2:",
    "CPU has 3DNOW:",
    "CPU has AVX:",
    "CPU has AVX2:",
    "CPU has Neon:",
    "",
    "Current working directory:",
    "Current application file:",
    "Current executable file:",
    "Invoked executable file:",
    "",
    "User home folder:",
    "User desktop folder:",
    "User documents folder:",
    "User application data folder:",
    "User music folder:",
    "User movies folder:",
    "User pictures folder:",
    "Common application data folder:",
    "Common documents folder:",
    "Local temp folder:",
    "",
};

/** True when every line break in `text` is a CR LF pair. */
bool onlyCrLf (const juce::String& text)
{
    // With the pairs removed, a CR or LF that is left stood alone: "a\r\nb\n" becomes "ab\n" and
    // gives false.
    return text.replace ("\r\n", {}).containsAnyOf ("\r\n") == false;
}

/** `text` cut at every `separator`, which may be more than one character. */
juce::StringArray splitAt (const juce::String& text, const juce::String& separator)
{
    // The text after the last separator is added even when empty, so "a\n" gives "a" and "".
    // Cutting at "\n" leaves a preceding "\r" in its piece, which SystemReportShape relies on.
    juce::StringArray parts;
    int start = 0;

    for (auto end = text.indexOf (separator); end >= 0; end = text.indexOf (start, separator))
    {
        parts.add (text.substring (start, end));
        start = end + separator.length();
    }

    parts.add (text.substring (start));
    return parts;
}

/** `text` with the values of the two lines that change from one moment to the
    next left out. */
juce::String withoutClockValues (const juce::String& text)
{
    auto lines = splitAt (text, "\n");

    for (auto& line : lines)
        for (auto* label : { "Time and date:", "System up-time:" })
            if (line.startsWith (label))
                line = label;

    return lines.joinIntoString ("\n");
}

struct ChangeCounter : juce::TextEditor::Listener
{
    void textEditorTextChanged (juce::TextEditor&) override { ++changes; }
    int changes = 0;
};
} // namespace

TEST (SetupLog, SystemReportShape)
{
    // The blank lines after the system and CPU groups are always CR LF, even
    // when the caller asks for another line end.
    struct Case
    {
        const char* lineEnd;
        const char* fixedBlank;
    };
    // Cut at "\n", a blank line that is really CR LF leaves a lone "\r". Cut at "\r\n", it leaves
    // nothing.
    const Case cases[] = { { "\r\n", "" }, { "\n", "\r" } };

    for (const auto& c : cases)
    {
        const auto report = getSystemReport (c.lineEnd);
        ASSERT_TRUE (report.startsWith (c.lineEnd));
        ASSERT_TRUE (report.endsWith (c.lineEnd));

        const juce::String lineEnd (c.lineEnd);
        // One line end is taken off the front and one off the back. What remains still ends in a
        // line end, which gives the empty last piece that matches the table's closing blank.
        const auto lines = splitAt (report.substring (lineEnd.length(), report.length() - lineEnd.length()), lineEnd);
        // The loop indexes `lines` by the table's positions, so a different length has to end the
        // test here.
        ASSERT_EQ ((size_t) lines.size(), std::size (reportLabels)) << report;

        int items = 0;

        for (size_t i = 0; i < std::size (reportLabels); ++i)
        {
            const juce::String label (reportLabels[i]), line (lines[(int) i]);

            if (label.isEmpty())
            {
                // The first group has 3 items and the system group 8, which makes 11. The CPU
                // group adds 17, which makes 28. The blanks after items 3, 32 and 42 follow the
                // caller's line end.
                const auto fixed = items == 11 || items == 28;
                EXPECT_EQ (line, fixed ? juce::String (c.fixedBlank) : juce::String()) << "blank after item " << items;
            }
            else
            {
                ++items;
                EXPECT_TRUE (line.startsWith (label)) << line << " / " << label;
                EXPECT_FALSE (line.containsChar ('\r')) << line;
            }
        }

        EXPECT_EQ (items, 42);
    }

    const auto report = getSystemReport ("\r\n");
    EXPECT_TRUE (onlyCrLf (report));

    const auto lines = splitAt (report, "\r\n");
    // Gives what follows the label on the first line that starts with it, or an empty string when
    // there is no such line.
    auto valueOf = [&] (const juce::String& label)
    {
        for (auto& line : lines)
            if (line.startsWith (label))
                return line.fromFirstOccurrenceOf (label, false, false);

        return juce::String();
    };

    // Twelve-hour time with seconds; the compilation date has no time.
    const auto now = valueOf ("Time and date:");
    // Two colons mean hours, minutes and seconds.
    EXPECT_EQ (now.retainCharacters (":").length(), 2) << now;
    EXPECT_TRUE (now.endsWith ("am") || now.endsWith ("pm")) << now;
    EXPECT_FALSE (valueOf ("Compilation date:").containsChar (':'));
    EXPECT_TRUE (valueOf ("Compilation date:").contains (juce::String (juce::Time::getCompilationDate().getYear())));
    EXPECT_TRUE (valueOf ("System up-time:").isNotEmpty());
    EXPECT_TRUE (valueOf ("Memory size:").endsWith (" MB"));
    EXPECT_GT (valueOf ("Memory size:").getIntValue(), 0);
    EXPECT_TRUE (valueOf ("CPU speed:").endsWith (" MHz"));
    // The comparison is exact, so the value follows the label's colon without a space.
    EXPECT_EQ (valueOf ("Local temp folder:"), juce::File::getSpecialLocation (juce::File::tempDirectory).getFullPathName());

    for (auto& line : lines)
    {
        if (line.startsWith ("CPU has "))
        {
            EXPECT_TRUE (line.endsWith (":yes") || line.endsWith (":no")) << line;
        }
    }
}

TEST (SetupLog, OnlyCtrlAltClicksOpenTheLog)
{
    using M = juce::ModifierKeys;
    struct Case
    {
        const char* name;
        int mods;
        bool opens;
    };
    // Those that open it last: until the first, the window is not made.
    const Case cases[] = {
        { "Ctrl", M::ctrlModifier | M::leftButtonModifier, false },
        { "Alt", M::altModifier | M::leftButtonModifier, false },
        { "Ctrl+Shift", M::ctrlModifier | M::shiftModifier | M::leftButtonModifier, false },
        { "plain", M::leftButtonModifier, false },
        { "Ctrl+Alt", M::ctrlModifier | M::altModifier | M::leftButtonModifier, true },
        { "Ctrl+Alt+Shift", M::ctrlModifier | M::altModifier | M::shiftModifier | M::leftButtonModifier, true },
        { "Ctrl+Alt right click", M::ctrlModifier | M::altModifier | M::rightButtonModifier, true },
    };

    Installer installer ("complete");
    auto& c = *installer.component;
    // The window is not made with the component, but by the first click that opens it.
    EXPECT_EQ (c.setupLog.getWindow(), nullptr);
    // Stays true once a case has opened the log, because the window is kept from then on.
    bool opened = false;

    for (const auto& test : cases)
    {
        // Hidden and emptied before each click, so that a visible window or a filled view can come
        // from this click alone.
        if (c.setupLog.getWindow() != nullptr)
            c.setupLog.getWindow()->setVisible (false);

        c.setupLog.getView().clear();

        c.mouseDown (clickOn (c, juce::ModifierKeys (test.mods)));
        opened = opened || test.opens;

        EXPECT_EQ (c.setupLog.getWindow() != nullptr, opened) << test.name;
        EXPECT_EQ (c.setupLog.getWindow() != nullptr && c.setupLog.getWindow()->isVisible(), test.opens) << test.name;
        EXPECT_EQ (c.setupLog.getView().getText().isNotEmpty(), test.opens) << test.name;
    }
}

TEST (SetupLog, ClickReplacesTheViewAndStatusLinesFollowIt)
{
    Installer installer ("complete");
    auto& c = *installer.component;
    // The notes must be the same after the clicks and after the status lines, which go to the view
    // and not into the notes.
    const auto logBefore = c.setupLog.getNotes();
    ChangeCounter counter;
    c.setupLog.getView().addListener (&counter);

    c.showStatus ("Create Path: before the click");
    ASSERT_TRUE (c.setupLog.getView().getText().contains ("before the click"));

    // The second round starts with the first round's report and its "after the click" line in the
    // view. Both must be gone, which shows that a click replaces the text.
    for (int click = 0; click < 2; ++click)
    {
        counter.changes = 0;
        c.mouseDown (clickOn (c, ctrlAltClick));
        // The editor tells its listeners through the message queue, so the counter moves only once
        // messages have run.
        pump (50);

        const auto text = c.setupLog.getView().getText();
        EXPECT_GE (counter.changes, 1);
        ASSERT_NE (c.setupLog.getWindow(), nullptr);
        EXPECT_TRUE (c.setupLog.getWindow()->isVisible());
        EXPECT_EQ (c.setupLog.getWindow()->getName(), "Setup Log");
        EXPECT_EQ (c.setupLog.getNotes(), logBefore);

        // The report, a line end, the command line and the log. JUCE's
        // editor keeps a CR LF as a single LF.
        const auto expected = (getSystemReport ("\r\n") + "\n" + "CommandLine:" + "\n" + logBefore).replace ("\r\n", "\n");
        EXPECT_EQ (withoutClockValues (text), withoutClockValues (expected));
        EXPECT_FALSE (text.containsChar ('\r'));
        // Three line ends in a row: the one after the folder, the report's closing blank line and
        // the one added before "CommandLine:".
        EXPECT_TRUE (text.contains ("\nLocal temp folder:" + juce::File::getSpecialLocation (juce::File::tempDirectory).getFullPathName() + "\n\n\nCommandLine:\nVST 32bit/"));
        EXPECT_TRUE (text.endsWith ("\nProductNameAdd: Demo\n"));
        EXPECT_FALSE (text.contains ("before the click"));
        EXPECT_FALSE (text.contains ("after the click"));

        // The caret is at the end with nothing selected, so the status line below is added after
        // the log and overwrites nothing.
        EXPECT_EQ (c.setupLog.getView().getCaretPosition(), c.setupLog.getView().getTotalNumChars());
        EXPECT_TRUE (c.setupLog.getView().getHighlightedRegion().isEmpty());

        c.showStatus ("Create Path: after the click");
        EXPECT_EQ (c.setupLog.getView().getText(), text + "Create Path: after the click\n");
        EXPECT_EQ (c.setupLog.getView().getCaretPosition(), c.setupLog.getView().getTotalNumChars());
    }

    // The counter is declared after the installer and destroyed before it, so the view must let go
    // of it first.
    c.setupLog.getView().removeListener (&counter);
}

TEST (SetupLog, CommandLineLine)
{
    const char* const commandLines[] = { "", "-silent \"C:\\Temp\\x\"" };

    // Loaded once. Each pass makes its own stream from it for a new component.
    auto archive = loadArchive ("complete");
    // Declared outside the loop, as the component is handed a pointer to it and must not outlive
    // it.
    MyLookAndFeel lookAndFeel;
    TempFolder programFiles;

    for (auto* commandLine : commandLines)
    {
        MainContentComponent c (commandLine, &lookAndFeel, streamOf (archive), { true, programFiles.folder.getFullPathName(), "tester" });
        c.mouseDown (clickOn (c, ctrlAltClick));

        // The command line follows the colon exactly as given, quotes and backslashes included. An
        // empty one leaves the bare label.
        EXPECT_TRUE (c.setupLog.getView().getText().contains ("\n\nCommandLine:" + juce::String (commandLine) + "\nVST 32bit/")) << commandLine;
    }
}

TEST (SetupLog, CloseButtonHidesTheWindow)
{
    Installer installer ("complete");
    auto& c = *installer.component;

    c.mouseDown (clickOn (c, ctrlAltClick));
    // The null check comes first in the condition, and a failure ends the test before the window
    // is used below.
    ASSERT_TRUE (c.setupLog.getWindow() != nullptr && c.setupLog.getWindow()->isVisible());
    auto* close = c.setupLog.getWindow()->getCloseButton();
    ASSERT_NE (close, nullptr);

    close->triggerClick();
    // triggerClick posts the click as a message, so the window is still open until messages have
    // run.
    pump (100);
    EXPECT_FALSE (c.setupLog.getWindow()->isVisible());
    // Closing hides the window and leaves the view's text alone.
    EXPECT_TRUE (c.setupLog.getView().getText().isNotEmpty());

    // Hidden, not gone: the next click brings it back.
    c.mouseDown (clickOn (c, ctrlAltClick));
    EXPECT_TRUE (c.setupLog.getWindow()->isVisible());
}
