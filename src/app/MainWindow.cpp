#include "app/MainWindow.h"

KestruneApplication::MainWindow::MainWindow (const juce::String& name)
    : DocumentWindow (name, juce::Colours::lightgrey, DocumentWindow::allButtons, true)
{
}

void KestruneApplication::MainWindow::closeButtonPressed()
{
    juce::JUCEApplication::getInstance()->systemRequestedQuit();
}
