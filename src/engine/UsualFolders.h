#pragma once

#include <juce_core/juce_core.h>

#include <initializer_list>

namespace engine
{
/** `base` followed by each part, joined with the platform's separator, as
    plain text: an empty base gives a path that starts with the separator. */
juce::String joinPath (const juce::String& base, std::initializer_list<const char*> parts);

/** The plug-in formats' usual folders below a program-files folder `pf`,
    where earlier installations are looked for. */
namespace folders
{
juce::String vst3 (const juce::String& pf);
juce::String steinbergVst (const juce::String& pf);
juce::String plainVst (const juce::String& pf);
juce::String commonVst2 (const juce::String& pf);
juce::String avidPlugIns (const juce::String& pf);

/** The vendor's folder `vendorFolder` below `folder`. */
juce::String vendor (const juce::String& folder, const juce::String& vendorFolder);
} // namespace folders
} // namespace engine
