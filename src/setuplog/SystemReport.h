#pragma once

#include <juce_core/juce_core.h>

namespace setuplog
{
/** The system report at the top of the setup log: 42 labelled items, each
    line ended by `lineEnd`, starting with a line end. */
juce::String getSystemReport (const juce::String& lineEnd);
} // namespace setuplog
