#pragma once

#include "app/KestruneApplication.h"

namespace wizard
{
class MainContentComponent;
} // namespace wizard

namespace app
{
/** The installer's one top-level window; its content is the main component.
    It has the native title bar and is not on the desktop until its owner
    puts it there, once its content and place are set. */
class KestruneApplication::MainWindow : public juce::DocumentWindow
{
public:
    explicit MainWindow (const juce::String& name);

    /** Closing the window is the same as any other quit request. */
    void closeButtonPressed() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainWindow)
};
} // namespace app
