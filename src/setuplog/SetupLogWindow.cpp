/*
 * Puts the window on the desktop on construction, where it stays invisible until SetupLog::open
 * has given it bounds and content.
 */
#include "setuplog/SetupLogWindow.h"

namespace setuplog
{
SetupLogWindow::SetupLogWindow()
    : DocumentWindow ("Setup Log", juce::Colour (0xFF000000), DocumentWindow::allButtons, true)
{
}

void SetupLogWindow::closeButtonPressed()
{
    setVisible (false);
}
} // namespace setuplog
