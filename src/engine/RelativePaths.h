#pragma once

#include "payload/HashedIndex.h"

#include <memory>
#include <vector>

namespace engine
{
/** Paths below a bundle's folder, with "/" between the parts and a folder's
    ending in "/", each kept once in the order first added. Two paths are
    the same where the file system takes them for the same file: ignoring
    letter case under Windows, exactly elsewhere. A sample library has tens
    of thousands: their bytes lie one after another in a few large blocks,
    each path a String again only when read.
*/
class RelativePaths
{
public:
    /** False, and nothing added, for a path already held. */
    bool add (const juce::String& path);

    bool contains (const juce::String& path) const;

    /** The index of `path` (see operator[]), or -1. */
    int indexOf (const juce::String& path) const;

    int size() const { return (int) starts.size(); }
    bool isEmpty() const { return starts.empty(); }

    /** Path `index` (0 to size() - 1), in the order added. */
    juce::String operator[] (int index) const;

    /** Every path, in the order added: `for (const auto& path : paths)`. */
    struct Iterator
    {
        const RelativePaths* paths;
        int index;

        juce::String operator*() const { return (*paths)[index]; }
        Iterator& operator++()
        {
            ++index;
            return *this;
        }
        bool operator!= (const Iterator& other) const { return index != other.index; }
    };

    Iterator begin() const { return { this, 0 }; }
    Iterator end() const { return { this, size() }; }

    /** `file`'s path below `folder` in this form. */
    static juce::String of (const juce::File& file, const juce::File& folder, bool isFolder = false);

private:
    const char* store (const juce::String& path);

    static constexpr size_t blockSize = 65536;
    std::vector<std::unique_ptr<char[]>> blocks;
    size_t blockUsed = blockSize; // of the last block
    std::vector<const char*> starts; // each path's UTF-8 bytes and a NUL, in the blocks
    payload::HashedIndex index; // of the paths, by the file system's rule for names
};
} // namespace engine
