#pragma once

#include "payload/HashedIndex.h"

/** Paths below a bundle's folder, with "/" between the parts and a folder's
    ending in "/", each kept once in the order first added. Two paths are
    the same where the file system takes them for the same file: ignoring
    letter case under Windows, exactly elsewhere. */
class RelativePaths
{
public:
    /** False, and nothing added, for a path already held. */
    bool add (const juce::String& path);

    bool contains (const juce::String& path) const;

    const juce::StringArray& get() const { return paths; }
    int size() const { return paths.size(); }
    bool isEmpty() const { return paths.isEmpty(); }

    /** `file`'s path below `folder` in this form. */
    static juce::String of (const juce::File& file, const juce::File& folder, bool isFolder = false);

private:
    static juce::uint32 hashOf (const juce::String& path);
    static bool same (const juce::String& a, const juce::String& b);

    juce::StringArray paths;
    payload::HashedIndex index; // of paths, by the file system's rule for names
};
