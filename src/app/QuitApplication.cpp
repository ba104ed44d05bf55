/*
 * Stores the return value first, if an application object exists, then requests the quit.
 */
#include "app/QuitApplication.h"

#include <juce_gui_basics/juce_gui_basics.h>

void quitApplication (int returnCode)
{
    if (auto* app = juce::JUCEApplicationBase::getInstance())
        app->setApplicationReturnValue (returnCode);

    juce::JUCEApplicationBase::quit();
}
