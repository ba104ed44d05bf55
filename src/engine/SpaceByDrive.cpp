#include "engine/SpaceByDrive.h"

#include "platform/Platform.h"

namespace engine
{
juce::File getNearestExistingFolder (const juce::File& file)
{
    auto existing = file;

    while (! existing.exists() && existing.getParentDirectory() != existing)
        existing = existing.getParentDirectory();

    return existing;
}

juce::int64 getFreeBytesFor (const juce::File& file)
{
    // JUCE's query gives up when no folder exists within five levels above
    // the path, and a new folder tree can be deeper than that.
    const auto available = getNearestExistingFolder (file).getBytesFreeOnVolume() - spaceReserveBytes;
    return available > 0 ? available : 0;
}

juce::String getDriveKey (const juce::File& file)
{
    return DriveKeys().get (file);
}

juce::String DriveKeys::get (const juce::File& file)
{
    const auto root = platform::getVolumeRoot (file);
    const auto known = keysByRoot.find (root);

    if (known != keysByRoot.end())
        return known->second;

    return keysByRoot[root] = root + " " + file.getVolumeLabel();
}
} // namespace engine
