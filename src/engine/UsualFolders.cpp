/*
 * Builds folder paths as text alone: the helpers pass their parts to joinPath, and nothing here
 * checks the disk.
 */
#include "engine/UsualFolders.h"

namespace engine
{
juce::String joinPath (const juce::String& base, std::initializer_list<const char*> parts)
{
    auto path = base;

    // The separator precedes each part, so a base that already ends in one gets it doubled.
    for (auto* part : parts)
        path << juce::File::getSeparatorString() << part;

    return path;
}

namespace folders
{
juce::String vst3 (const juce::String& pf) { return joinPath (pf, { "Common Files", "VST3" }); }
juce::String steinbergVst (const juce::String& pf) { return joinPath (pf, { "Steinberg", "VSTPlugins" }); }
juce::String plainVst (const juce::String& pf) { return joinPath (pf, { "VSTPlugins" }); }
juce::String commonVst2 (const juce::String& pf) { return joinPath (pf, { "Common Files", "Steinberg", "VST2" }); }
juce::String avidPlugIns (const juce::String& pf) { return joinPath (pf, { "Common Files", "Avid", "Audio", "Plug-Ins" }); }
// The pointer stays valid because vendorFolder outlives the call; an empty vendorFolder leaves a
// trailing separator.
juce::String vendor (const juce::String& folder, const juce::String& vendorFolder) { return joinPath (folder, { vendorFolder.toRawUTF8() }); }
} // namespace folders
} // namespace engine
