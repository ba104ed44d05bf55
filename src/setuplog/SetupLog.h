#pragma once

#include "setuplog/SetupLogWindow.h"

#include <functional>

namespace setuplog
{
/** The setup log: what start-up noted (the archive's entries, the metadata),
    every status line, and the "Setup Log" window that shows them after the
    system report and the command line. The view collects the status lines
    from the start; its window is made when first opened (a window on the
    desktop costs start-up time). Message thread only.
*/
class SetupLog
{
public:
    explicit SetupLog (const juce::String& commandLine);

    /** Appends to what start-up noted. */
    void note (const juce::String& text);

    /** What start-up noted first: the archive's entries, listed by
        `listEntries` whenever the notes are read (a sample library's names
        are otherwise held twice, by the archive and here). */
    void noteEntries (std::function<juce::String()> listEntries);

    /** What start-up noted. */
    juce::String getNotes() const;

    /** One status line into the view, after what it shows. */
    void addStatusLine (const juce::String& text);

    /** Shows the window (made on the first call) with the system report,
        the command line and the notes, replacing what the view showed. */
    void open();

    juce::TextEditor& getView() { return view; }

    /** nullptr until first opened. */
    SetupLogWindow* getWindow() const { return window.get(); }

private:
    juce::String commandLine;
    std::function<juce::String()> entries;
    juce::String notes;
    juce::TextEditor view;
    std::unique_ptr<SetupLogWindow> window;

    JUCE_DECLARE_NON_COPYABLE (SetupLog)
};
} // namespace setuplog
