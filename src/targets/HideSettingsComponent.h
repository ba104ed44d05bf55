#pragma once

#include "targets/PluginLocationInstaller.h"

namespace targets
{
/** A dimming overlay over a row's folder chooser; the first click explains
    why the folder should stay and then fades the overlay out. */
class RowOwner::PluginLocationInstaller::HideSettingsComponent : public juce::Component
{
public:
    explicit HideSettingsComponent (RowOwner* owner);

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    RowOwner* owner = nullptr;
};
} // namespace targets
