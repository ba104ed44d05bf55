/*
 * Tints the area it covers and, when clicked, shows a note before fading out through the row
 * owner's animator.
 */
#include "targets/HideSettingsComponent.h"

namespace targets
{
RowOwner::PluginLocationInstaller::HideSettingsComponent::HideSettingsComponent (RowOwner* ownerToUse)
    : owner (ownerToUse)
{
}

void RowOwner::PluginLocationInstaller::HideSettingsComponent::mouseDown (const juce::MouseEvent&)
{
    juce::AlertWindow::showMessageBox (juce::MessageBoxIconType::InfoIcon, "Please note:", "It's not recommended to change the default installation folder.", "OK");
    // Reached only once the box is closed. The owner must not be null and must still exist here.
    owner->getAnimator().fadeOut (this, 250);
}

void RowOwner::PluginLocationInstaller::HideSettingsComponent::paint (juce::Graphics& g)
{
    // Alpha 0x4C is 76 of 255, about 30 percent, so the chooser shows through the grey.
    g.fillAll (juce::Colour (0x4C808080));
}
} // namespace targets
