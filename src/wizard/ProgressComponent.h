#pragma once

#include "wizard/MainContentComponent.h"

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

/** Runs the message loop for 50 ms: how the installer stays responsive while
    it works on the message thread. */
void runMessageLoopBriefly();

/** Wall time spent in runMessageLoopBriefly so far, in microseconds: the
    benchmarks report it apart from the work. */
juce::int64 getMessageLoopMicroseconds();
