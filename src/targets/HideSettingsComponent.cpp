#include "targets/HideSettingsComponent.h"

MainContentComponent::PluginLocationInstaller::HideSettingsComponent::HideSettingsComponent (MainContentComponent* ownerToUse)
    : owner (ownerToUse)
{
}

void MainContentComponent::PluginLocationInstaller::HideSettingsComponent::mouseDown (const juce::MouseEvent&)
{
    juce::AlertWindow::showMessageBox (juce::MessageBoxIconType::InfoIcon, "Please note:", "It's not recommended to change the default installation folder.", "OK");
    owner->animator.fadeOut (this, 250);
}

void MainContentComponent::PluginLocationInstaller::HideSettingsComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0x4C808080));
}
