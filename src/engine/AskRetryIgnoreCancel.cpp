#include "engine/AskRetryIgnoreCancel.h"

#include <juce_gui_basics/juce_gui_basics.h>

int askRetryIgnoreCancel (const juce::String& message)
{
    return juce::AlertWindow::showYesNoCancelBox (juce::MessageBoxIconType::QuestionIcon, "An error has occurred", message, "Retry", "Ignore", "Cancel Installation");
}

void showInformation (const juce::String& title, const juce::String& message)
{
    juce::AlertWindow::showMessageBox (juce::MessageBoxIconType::InfoIcon, title, message, "OK");
}
