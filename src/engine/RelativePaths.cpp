#include "engine/RelativePaths.h"

#include "platform/Platform.h"

namespace
{
juce::juce_wchar keyCharacter (juce::juce_wchar c)
{
    return platform::namesIgnoreCase() ? juce::CharacterFunctions::toLowerCase (c) : c;
}
} // namespace

juce::uint32 RelativePaths::hashOf (const juce::String& path)
{
    juce::uint32 hash = 2166136261u;

    for (auto p = path.getCharPointer(); ! p.isEmpty();)
        hash = (hash ^ (juce::uint32) keyCharacter (p.getAndAdvance())) * 16777619u;

    return hash;
}

bool RelativePaths::same (const juce::String& a, const juce::String& b)
{
    for (auto p = a.getCharPointer(), q = b.getCharPointer();;)
    {
        const auto c = keyCharacter (p.getAndAdvance());

        if (c != keyCharacter (q.getAndAdvance()))
            return false;

        if (c == 0)
            return true;
    }
}

bool RelativePaths::add (const juce::String& path)
{
    if (index.add (hashOf (path), paths.size(), [&] (int other)
                   { return same (paths[other], path); })
        != paths.size())
        return false;

    paths.add (path);
    return true;
}

bool RelativePaths::contains (const juce::String& path) const
{
    return index.find (hashOf (path), [&] (int other)
                       { return same (paths[other], path); })
           >= 0;
}

juce::String RelativePaths::of (const juce::File& file, const juce::File& folder, bool isFolder)
{
    return file.getRelativePathFrom (folder).replaceCharacter ('\\', '/') + (isFolder ? "/" : "");
}
