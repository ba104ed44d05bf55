// Writing a folder of the product archive to disk.

#include "engine/ArchiveFolderExtraction.h"
#include "targets/AskRetryIgnoreCancel.h"
#include "wizard/MainContentComponent.h"

juce::Result MainContentComponent::extractPayloadFolder (const juce::String& prefix, const juce::File& destination, int* filesWritten, int* entriesSkipped)
{
    int skipped = 0;
    auto result = extractArchiveFolder (
        *payloadZip, payloadCrcs, prefix, destination, [&skipped]
        {
            ++skipped;
            showBundleEntryUnreadable(); },
        filesWritten,
        [this] (juce::int64 bytes)
        { onBytesWritten (bytes); });

    if (entriesSkipped != nullptr)
        *entriesSkipped = skipped;

    return result;
}

juce::Result MainContentComponent::checkPayloadFolder (const juce::String& prefix)
{
    return checkArchiveFolder (*payloadZip, payloadCrcs, prefix);
}
