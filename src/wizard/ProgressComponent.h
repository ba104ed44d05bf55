#pragma once

#include "wizard/MainContentComponent.h"

namespace wizard
{
/** The progress box: a bar with the percentage and one status line. Visible
    only while its value is below 1.0. */
class MainContentComponent::ProgressComponent : public juce::Component
{
public:
    ProgressComponent() = default;

    void paint (juce::Graphics&) override;

    /** Shows the box below 1.0, hides it otherwise, then runs the message
        loop for 50 ms. Message thread only. */
    void setProgress (float newValue);

    /** Shows `newValue` at the next repaint, without running the message
        loop. Message thread only. */
    void showValue (float newValue);

    float value = 1.0f;
    juce::String status;
};
} // namespace wizard
