/*
 * Unlocks the whole tree in one pass, then deletes it in a second.
 */
#include "engine/DeleteTree.h"

#include "platform/Platform.h"

namespace engine
{
bool deleteTree (const juce::File& file)
{
    // isDirectory() also holds for a link to a folder, whose contents must stay untouched.
    if (file.isDirectory() && ! platform::isLink (file))
        for (const auto& entry : juce::RangedDirectoryIterator (file, true, "*", juce::File::findFilesAndDirectories, juce::File::FollowSymlinks::no))
            platform::allowDeletion (entry.getFile());

    platform::allowDeletion (file);
    return file.deleteRecursively (false);
}
} // namespace engine
