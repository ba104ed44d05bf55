// Writing a folder of the product archive to disk.

#include "engine/ArchiveFolderExtraction.h"
#include "engine/AskRetryIgnoreCancel.h"
#include "wizard/MainContentComponent.h"

juce::Result MainContentComponent::extractPayloadFolder (const juce::String& prefix, const juce::File& destination, int* filesWritten)
{
    return extractArchiveFolder (
        *payloadZip, payloadCrcs, prefix, destination, []
        { showInformation ("Internal Error", "Please contact support: Error Number: 553565732"); },
        filesWritten,
        [this] (juce::int64 bytes)
        { onBytesWritten (bytes); });
}
