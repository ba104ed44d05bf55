/*
 * Keeps each distinct path once: add asks the hashed index for an equal path and, if there is
 * none, copies the bytes into a block and notes where they start. A path's position in starts is
 * the number the index holds for it, so the two must grow together.
 */
#include "engine/RelativePaths.h"

#include "platform/Platform.h"

#include <cstring>

namespace engine
{
namespace
{
juce::juce_wchar keyCharacter (juce::juce_wchar c)
{
    return platform::namesIgnoreCase() ? juce::CharacterFunctions::toLowerCase (c) : c;
}

// Folds letters through keyCharacter just as same does; paths that compare equal must hash equal,
// or a lookup would miss them.
juce::uint32 hashOf (juce::CharPointer_UTF8 path)
{
    juce::uint32 hash = 2166136261u;

    while (! path.isEmpty())
        hash = (hash ^ (juce::uint32) keyCharacter (path.getAndAdvance())) * 16777619u;

    return hash;
}

bool same (juce::CharPointer_UTF8 a, juce::CharPointer_UTF8 b)
{
    for (;;)
    {
        const auto c = keyCharacter (a.getAndAdvance());

        if (c != keyCharacter (b.getAndAdvance()))
            return false;

        // Both characters are equal here, so one test finds the end of both; a shorter path
        // already differed at its NUL.
        if (c == 0)
            return true;
    }
}
} // namespace

const char* RelativePaths::store (const juce::String& path)
{
    // A path longer than a block has one of its own, full from the start.
    const auto bytes = path.getNumBytesAsUTF8() + 1;

    // blockUsed starts out as a full block, so the first path always allocates. With 65,530 bytes
    // used, a path of 10 with its NUL opens a new block and the last 6 stay unused.
    if (bytes > blockSize - blockUsed)
    {
        blocks.push_back (std::make_unique<char[]> (juce::jmax (blockSize, bytes)));
        blockUsed = 0;
    }

    auto* start = blocks.back().get() + blockUsed;
    std::memcpy (start, path.toRawUTF8(), bytes);
    blockUsed = bytes > blockSize ? blockSize : blockUsed + bytes;
    return start;
}

bool RelativePaths::add (const juce::String& path)
{
    const auto added = index.add (hashOf (path.getCharPointer()), size(), [&] (int other)
                                  { return same (juce::CharPointer_UTF8 (starts[(size_t) other]), path.getCharPointer()); });

    if (added != size())
        return false;

    starts.push_back (store (path));
    return true;
}

bool RelativePaths::contains (const juce::String& path) const
{
    return indexOf (path) >= 0;
}

int RelativePaths::indexOf (const juce::String& path) const
{
    return index.find (hashOf (path.getCharPointer()), [&] (int other)
                       { return same (juce::CharPointer_UTF8 (starts[(size_t) other]), path.getCharPointer()); });
}

juce::String RelativePaths::operator[] (int i) const
{
    jassert (i >= 0 && i < size());
    return juce::String (juce::CharPointer_UTF8 (starts[(size_t) i]));
}

juce::String RelativePaths::of (const juce::File& file, const juce::File& folder, bool isFolder)
{
    return file.getRelativePathFrom (folder).replaceCharacter ('\\', '/') + (isFolder ? "/" : "");
}
} // namespace engine
