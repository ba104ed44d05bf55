/*
 * Works on strings alone: BundleWalk cuts the prefix with getEntryPathBelow, sets aside folder
 * entries that namesDestinationItself accepts, and passes the rest to isSafeEntryPath.
 */
#include "payload/EntryPath.h"

bool isSafeEntryPath (const juce::String& relativePath)
{
    if (relativePath.isEmpty() || relativePath.startsWithChar ('/') || relativePath.startsWithChar ('\\'))
        return false;

    juce::StringArray parts;
    parts.addTokens (relativePath, "/\\", {});

    if (parts[0].length() >= 2 && parts[0][1] == ':')
        return false; // a drive letter, "C:" or "C:foo"

    // Windows ignores trailing spaces in a path part, so ".. " would climb like "..".
    for (const auto& part : parts)
        if (part == ".." || part.trimEnd() == ".." || part == "~")
            return false;

    return true;
}

juce::String getEntryPathBelow (const juce::String& name, const juce::String& prefix, bool& isFolder)
{
    auto rel = name.substring (prefix.length());
    isFolder = rel.endsWithChar ('/') || rel.endsWithChar ('\\');

    if (isFolder)
        rel = rel.dropLastCharacters (1);

    // Only one is dropped: "B///x" below "B/" gives "/x", which isSafeEntryPath refuses.
    if (rel.startsWithChar ('/') || rel.startsWithChar ('\\'))
        rel = rel.substring (1);

    return rel;
}

bool namesDestinationItself (const juce::String& relativePath)
{
    juce::StringArray parts;
    parts.addTokens (relativePath, "/\\", {});

    for (const auto& part : parts)
        if (part.isNotEmpty() && part != ".")
            return false;

    return true;
}
