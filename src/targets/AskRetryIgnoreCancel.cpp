#include "targets/AskRetryIgnoreCancel.h"

#include "payload/SupportErrorNumber.h"

#include <juce_gui_basics/juce_gui_basics.h>

RetryIgnoreCancel askRetryIgnoreCancel (const juce::String& message)
{
    // The box returns 1 for its first button, 2 for its second and 0 otherwise.
    switch (juce::AlertWindow::showYesNoCancelBox (juce::MessageBoxIconType::QuestionIcon, "An error has occurred", message, "Retry", "Ignore", "Cancel Installation"))
    {
        case 1:
            return RetryIgnoreCancel::retry;
        case 2:
            return RetryIgnoreCancel::ignore;
        default:
            return RetryIgnoreCancel::cancel;
    }
}

bool retryAsking (const std::function<bool()>& attempt, const std::function<juce::String()>& message)
{
    while (! attempt())
    {
        const auto answer = askRetryIgnoreCancel (message());

        if (answer == RetryIgnoreCancel::ignore)
            return true;

        if (answer == RetryIgnoreCancel::cancel)
            return false;
    }

    return true;
}

void showInformation (const juce::String& title, const juce::String& message)
{
    juce::AlertWindow::showMessageBox (juce::MessageBoxIconType::InfoIcon, title, message, "OK");
}

void showBundleEntryUnreadable()
{
    showInformation ("Internal Error", pleaseContactSupport (SupportErrorNumber::bundleEntryUnreadable));
}

juce::String describeLinkRefusal (const juce::File& link, bool forInstall)
{
    return juce::String (forInstall ? "Refused to write through the symbolic link " : "Refused to remove anything through the symbolic link ")
           + link.getFullPathName();
}
