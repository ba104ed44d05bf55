// Writing a folder of the product archive to disk.

#include "engine/ArchiveFolderExtraction.h"
#include "wizard/MainContentComponent.h"

// Works from the same payloadZip and payloadCrcs as checkPayloadFolder, so both see the same
// entries. payloadZip must be set before either is called, as both dereference it.
ExtractionOutcome MainContentComponent::extractPayloadFolder (const juce::String& prefix, const juce::File& destination, ExtractionListener& listener)
{
    return extractArchiveFolder (*payloadZip, payloadCrcs, prefix, destination, listener);
}

juce::Result MainContentComponent::checkPayloadFolder (const juce::String& prefix)
{
    return checkArchiveFolder (*payloadZip, payloadCrcs, prefix);
}
