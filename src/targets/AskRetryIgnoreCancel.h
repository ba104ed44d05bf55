#pragma once

#include "engine/RetryIgnoreCancel.h"

#include <juce_core/juce_core.h>

namespace targets
{
/** The question with "Retry", "Ignore" and "Cancel Installation". */
engine::RetryIgnoreCancel askRetryIgnoreCancel (const juce::String& message);

/** An information box with "OK" that waits until it is closed. */
void showInformation (const juce::String& title, const juce::String& message);
} // namespace targets
