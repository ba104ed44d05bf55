#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <vector>

namespace payload
{
/** The central directory that the last end record of a file describes, read
    as Info-ZIP's tools and most others find it (the last end record, ZIP64
    records where it has them), and where each entry's bytes lie. libzip
    reads the directory too, but may take an earlier end record, and tells
    no entry's place in the file: the reader compares the two and trusts
    neither alone. Holds a few numbers per entry, never a name.
*/
class CentralDirectory
{
public:
    /** Where one entry lies: its local header and the data after it, at
        least (the local header's extra field and a data descriptor may add
        bytes that a directory record does not tell). */
    struct Record
    {
        juce::int64 headerOffset = 0;
        juce::int64 end = 0;
    };

    /** Is `name` (its raw bytes, `length` of them) the name that the other
        reader gives entry `index`? */
    using NameCheck = std::function<bool (int index, const char* name, int length)>;

    /** The records of the directory that the last end record in `source`
        describes, one per entry in directory order; false when there is none
        or it cannot be read, or when it does not hold exactly
        `expectedEntries` entries of the names `sameName` expects. */
    static bool read (juce::InputStream& source, int expectedEntries, const NameCheck& sameName, std::vector<Record>& records);

    /** Two entries whose bytes overlap, by one pass over the records sorted
        by offset: `second` begins inside `first`; `count` is how many
        entries begin inside another. False when none do. */
    static bool findOverlap (const std::vector<Record>& records, int& first, int& second, int& count);
};
} // namespace payload
