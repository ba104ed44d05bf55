#pragma once

#include "wizard/MainContentComponent.h"

namespace wizard
{
/** The licence agreement: read-only text with "Cancel" and "I Agree", lying
    over the main component below its header until the user agrees. */
class MainContentComponent::LicenseScreen : public juce::Component,
                                            public juce::Button::Listener
{
public:
    LicenseScreen (const juce::String& licenseText, MainContentComponent* owner);

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

    juce::TextEditor textView;
    juce::TextButton cancelButton { "Cancel" };
    juce::TextButton agreeButton { "I Agree" };
    MainContentComponent* owner = nullptr;

private:
    juce::String pendingText;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LicenseScreen)
};
} // namespace wizard
