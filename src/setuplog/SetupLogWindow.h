#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace setuplog
{
/** The "Setup Log" window. Its close button hides it: the log keeps growing
    and a later Ctrl+Alt click shows it again. */
class SetupLogWindow : public juce::DocumentWindow
{
public:
    SetupLogWindow();
    void closeButtonPressed() override;
};
} // namespace setuplog
