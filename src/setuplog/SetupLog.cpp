#include "setuplog/SetupLog.h"

#include "setuplog/SystemReport.h"

namespace setuplog
{
SetupLog::SetupLog (const juce::String& commandLineToUse)
    : commandLine (commandLineToUse)
{
    // Its size until the window is made is the window's: at no width every
    // character would wrap onto a line of its own, and each status line lays
    // it all out.
    view.setVisible (true);
    view.setSize (400, 400);
    view.setMultiLine (true, true);
    view.setFont (juce::Font (12.0f));
}

void SetupLog::note (const juce::String& text)
{
    notes << text;
}

void SetupLog::noteEntries (std::function<juce::String()> listEntries)
{
    entries = std::move (listEntries);
}

juce::String SetupLog::getNotes() const
{
    return (entries ? entries() : juce::String()) + notes;
}

void SetupLog::addStatusLine (const juce::String& text)
{
    if (view.isVisible())
    {
        view.setText (view.getText() + text + "\n", true);
        view.moveCaretToEnd (false);
    }
}

void SetupLog::open()
{
    if (window == nullptr)
    {
        window = std::make_unique<SetupLogWindow>();
        window->setBounds (100, 100, 400, 400);
        window->setContentNonOwned (&view, false);
        window->setResizable (true, true);
    }

    view.setText (getSystemReport ("\r\n") + "\n" + "CommandLine:" + commandLine + "\n" + getNotes(), true);
    view.moveCaretToEnd (false);
    window->setVisible (true);
}
} // namespace setuplog
