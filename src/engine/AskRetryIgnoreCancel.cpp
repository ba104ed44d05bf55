/*
 * Puts a failed step to the user in a modal box and repeats it until it succeeds or the answer
 * ends it.
 */
#include "engine/AskRetryIgnoreCancel.h"

#include <juce_gui_basics/juce_gui_basics.h>

int askRetryIgnoreCancel (const juce::String& message)
{
    return juce::AlertWindow::showYesNoCancelBox (juce::MessageBoxIconType::QuestionIcon, "An error has occurred", message, "Retry", "Ignore", "Cancel Installation");
}

bool retryAsking (const std::function<bool()>& attempt, const std::function<juce::String()>& message)
{
    while (! attempt())
    {
        // The box gives 1 for "Retry", 2 for "Ignore" and 0 for "Cancel Installation".
        const auto answer = askRetryIgnoreCancel (message());

        // "Ignore" also gives true, so true does not prove that the attempt succeeded.
        if (answer == 2)
            return true;

        if (answer != 1)
            return false;
    }

    return true;
}

void showInformation (const juce::String& title, const juce::String& message)
{
    juce::AlertWindow::showMessageBox (juce::MessageBoxIconType::InfoIcon, title, message, "OK");
}
