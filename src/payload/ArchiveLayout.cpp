/*
 * Fills the product name into a row's constant patterns and decides from the archive's entry names
 * whether the installer offers that row.
 */
#include "payload/ArchiveLayout.h"

#include "payload/Archive.h"

namespace payload::layout
{
namespace
{
juce::String withProduct (const char* pattern, const juce::String& product)
{
    return juce::String (pattern).replace ("{product}", product);
}
} // namespace

juce::String Row::getArchivePath (const juce::String& product) const
{
    return withProduct (archivePathPattern, product);
}

juce::String Row::getFileName (const juce::String& product) const
{
    return withProduct (fileNamePattern, product);
}

bool Row::isOffered (const Archive& archive) const
{
    // The prefix alone decides: a lone "VST 32bit/readme.txt" gets the 32-bit row offered even
    // when its .dll is absent.
    return offeredWhen == nullptr || archive.contains (offeredWhen);
}

juce::String Row::whyNeeded() const
{
    if (offeredWhen == nullptr)
        return "the " + juce::String (name) + " row is always offered";

    return "entries starting with \"" + juce::String (offeredWhen) + "\" make the installer offer the " + name + " row";
}
} // namespace payload::layout
