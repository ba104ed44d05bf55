#pragma once

#include "engine/RetryIgnoreCancel.h"

#include <juce_core/juce_core.h>

/** The question with "Retry", "Ignore" and "Cancel Installation". */
RetryIgnoreCancel askRetryIgnoreCancel (const juce::String& message);

/** An information box with "OK" that waits until it is closed. */
void showInformation (const juce::String& title, const juce::String& message);
