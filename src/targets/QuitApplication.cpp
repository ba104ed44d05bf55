#include "targets/QuitApplication.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace targets
{
void quitApplication (ReturnCode returnCode)
{
    if (auto* app = juce::JUCEApplicationBase::getInstance())
        app->setApplicationReturnValue (static_cast<int> (returnCode));

    juce::JUCEApplicationBase::quit();
}
} // namespace targets
