/*
 * Shows two modal JUCE boxes that hold up the caller until they are closed, so both belong on the
 * message thread. The question's button number becomes the engine's RetryIgnoreCancel answer.
 */
#include "targets/AskRetryIgnoreCancel.h"

#include <juce_gui_basics/juce_gui_basics.h>

using namespace engine;

namespace targets
{
RetryIgnoreCancel askRetryIgnoreCancel (const juce::String& message)
{
    // The box returns 1 for its first button, 2 for its second and 0 otherwise.
    switch (juce::AlertWindow::showYesNoCancelBox (juce::MessageBoxIconType::QuestionIcon, "An error has occurred", message, "Retry", "Ignore", "Cancel Installation"))
    {
        case 1:
            return RetryIgnoreCancel::retry;
        case 2:
            return RetryIgnoreCancel::ignore;
        // Covers 0 and whatever else may come back, so a box dismissed without a choice cancels
        // instead of going on.
        default:
            return RetryIgnoreCancel::cancel;
    }
}

void showInformation (const juce::String& title, const juce::String& message)
{
    juce::AlertWindow::showMessageBox (juce::MessageBoxIconType::InfoIcon, title, message, "OK");
}
} // namespace targets
