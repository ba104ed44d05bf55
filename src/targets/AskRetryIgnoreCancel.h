#pragma once

#include "engine/RetryIgnoreCancel.h"

#include <juce_core/juce_core.h>

#include <functional>

/** The question with "Retry", "Ignore" and "Cancel Installation". */
RetryIgnoreCancel askRetryIgnoreCancel (const juce::String& message);

/** Runs `attempt` until it succeeds, asking after every failure with the
    text that `message` gives. False only for "Cancel Installation"; true
    once it succeeded or the user chose "Ignore". */
bool retryAsking (const std::function<bool()>& attempt, const std::function<juce::String()>& message);

/** An information box with "OK" that waits until it is closed. */
void showInformation (const juce::String& title, const juce::String& message);

/** The "Internal Error" box for a file of a bundle that the archive cannot
    give whole. */
void showBundleEntryUnreadable();

/** The line naming a link that a row's removal or writing would go through. */
juce::String describeLinkRefusal (const juce::File& link, bool forInstall);
