#include "app/MainWindow.h"

namespace app
{
KestruneApplication::MainWindow::MainWindow (const juce::String& name)
    : DocumentWindow (name, juce::Colours::lightgrey, DocumentWindow::allButtons, false)
{
    // Chosen before the window goes on the desktop: changing it there makes
    // the native window again.
    setUsingNativeTitleBar (true);
}

void KestruneApplication::MainWindow::closeButtonPressed()
{
    juce::JUCEApplication::getInstance()->systemRequestedQuit();
}
} // namespace app
