#include "engine/RelativePaths.h"

#include "platform/Platform.h"

juce::String RelativePaths::keyOf (const juce::String& path)
{
    return platform::namesIgnoreCase() ? path.toLowerCase() : path;
}

bool RelativePaths::add (const juce::String& path)
{
    if (! keys.insert (keyOf (path).toStdString()).second)
        return false;

    paths.add (path);
    return true;
}

bool RelativePaths::contains (const juce::String& path) const
{
    return keys.count (keyOf (path).toStdString()) > 0;
}

juce::String RelativePaths::of (const juce::File& file, const juce::File& folder, bool isFolder)
{
    return file.getRelativePathFrom (folder).replaceCharacter ('\\', '/') + (isFolder ? "/" : "");
}
