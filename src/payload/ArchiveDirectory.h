#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace payload
{
/** The central directory of a ZIP archive, found and walked step by step as
    juce::ZipFile walks it (juce_ZipFile.cpp, findCentralDirectoryFileHeader
    and init), so that record i belongs to the reader's entry i: the end
    record searched backwards over the last megabyte, 22 bytes at a time, and
    a directory offset 4 bytes too high taken back, as some writers store it.
    Whether each record starts with its signature is noted, not required:
    the reader does not look. What the reader does not keep of a record (its
    CRC-32 above all) is read here.
*/
class ArchiveDirectory
{
public:
    struct Record
    {
        juce::uint32 crc;
        juce::int64 uncompressedSize;
        juce::uint32 attributes;
        juce::MemoryBlock name;
        bool hasSignature;
    };

    /** Reads the directory of the seekable `archive`, holding one record at
        a time besides the list. `walkPastCount` goes on past the end
        record's count while records follow, to find those that the reader
        leaves out (the count field has 16 bits, and there is no ZIP64). */
    explicit ArchiveDirectory (juce::InputStream& archive, bool walkPastCount = false);

    bool hasEndRecord() const { return endRecordFound; }
    const std::vector<Record>& getRecords() const { return records; }

    /** Could the reader and this walk agree at all? Asked before the reader
        is made: over a stated offset that is wrong, the reader would load
        everything from there to the end as its directory. */
    bool mayMatch() const;

    /** Fails unless there is a record, with its signature, for each of
        `zip`'s entries, with the same name, size and attributes: then every
        entry has its CRC-32. It does not, for one, when bytes were put in
        front of the archive without moving its offsets: the reader then
        takes whatever lies at the stated offset for records. */
    juce::Result matches (const juce::ZipFile& zip) const;

    /** What matches and mayMatch fail with. */
    static juce::Result mismatch();

private:
    bool endRecordFound = false;
    bool endRecordWhole = true;
    std::vector<Record> records;
};
} // namespace payload
