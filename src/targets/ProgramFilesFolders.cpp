#include "targets/ProgramFilesFolders.h"

namespace targets
{
juce::String getProgramFiles64Folder (const juce::String& programFilesFolder)
{
    if (! programFilesFolder.contains ("(x86)"))
        return {};

    auto without = programFilesFolder.replace (" (x86)", "", true);

    if (juce::File::isAbsolutePath (without) && juce::File (without).isDirectory())
        return without;

    return "C:\\Program Files";
}
} // namespace targets
