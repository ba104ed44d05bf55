#include "targets/RowOwner.h"

#include "targets/AskRetryIgnoreCancel.h"
#include "targets/SearchFileThread.h"

using namespace engine;

namespace targets
{
RetryIgnoreCancel RowOwner::askRetryIgnoreCancel (const juce::String& message)
{
    return targets::askRetryIgnoreCancel (message);
}

void RowOwner::showInformation (const juce::String& title, const juce::String& message)
{
    targets::showInformation (title, message);
}

juce::Array<juce::File> RowOwner::findFiles (const juce::File& folder, const juce::String& patterns)
{
    juce::Array<juce::File> files;
    searchFiles (files, juce::File::findFiles, folder, true, patterns);
    return files;
}
} // namespace targets
