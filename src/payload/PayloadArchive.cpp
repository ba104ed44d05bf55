#include "payload/PayloadArchive.h"

#include <zlib.h>

#include <limits>

namespace payload
{
namespace
{
constexpr juce::uint32 endRecordSignature = 0x06054b50u;
constexpr juce::uint32 directoryRecordSignature = 0x02014b50u;

/** The signature-sized number at `pos`, or 0 past the end, as a stream would read it. */
juce::uint32 readSignature (const juce::uint8* bytes, size_t size, juce::int64 pos)
{
    if (pos < 0 || (size_t) pos + 4 > size)
        return 0;

    return juce::ByteOrder::littleEndianInt (bytes + pos);
}

struct DirectoryRecord
{
    juce::uint32 crc;
    juce::int64 uncompressedSize;
    juce::uint32 attributes;
    const char* name;
    int nameLength;
    bool hasSignature;
};

struct Directory
{
    bool hasEndRecord = false;
    bool endRecordWhole = true;
    std::vector<DirectoryRecord> records;
};

/** The central directory's records, found and walked step by step as
    juce::ZipFile walks them (juce_ZipFile.cpp, findCentralDirectoryFileHeader
    and init), so that record i belongs to the reader's entry i: the end
    record searched backwards over the last megabyte, 22 bytes at a time, and
    a directory offset 4 bytes too high taken back, as some writers store it.
    Whether each record starts with its signature is noted, not required:
    the reader does not look. `walkPastCount` goes on past the end record's
    count while records follow, to find those that the reader leaves out. */
Directory readDirectory (const void* data, size_t size, bool walkPastCount = false)
{
    Directory directory;
    auto* bytes = static_cast<const juce::uint8*> (data);
    const auto total = (juce::int64) size;
    const auto lowest = juce::jmax ((juce::int64) 0, total - 1048576);
    juce::int64 end = -1;

    for (auto pos = total; pos > lowest && end < 0;)
    {
        pos = juce::jmax ((juce::int64) 0, pos - 22);

        if (pos + 22 > total)
            break;

        for (int i = 0; i < 22 && end < 0; ++i)
            if (readSignature (bytes, size, pos + i) == endRecordSignature)
                end = pos + i;
    }

    if (end < 0)
        return directory;

    directory.hasEndRecord = true;

    // The reader takes the fields from a short read's stale buffer.
    if (end + 22 > total)
    {
        directory.endRecordWhole = false;
        return directory;
    }

    const auto count = (int) juce::ByteOrder::littleEndianShort (bytes + end + 10);
    auto offset = (juce::int64) juce::ByteOrder::littleEndianInt (bytes + end + 16);

    if (offset >= 4 && readSignature (bytes, size, offset) != directoryRecordSignature
        && readSignature (bytes, size, offset - 4) == directoryRecordSignature)
        offset -= 4;

    if (offset >= total)
        return directory;

    const auto* start = bytes + offset;
    const auto length = (size_t) (total - offset);
    size_t pos = 0;

    // Past the count, only records that carry their signature are taken.
    for (int i = 0; i < count || walkPastCount; ++i)
    {
        if (pos + 46 > length)
            break;

        const auto* record = start + pos;

        if (i >= count && juce::ByteOrder::littleEndianInt (record) != directoryRecordSignature)
            break;
        const auto nameLength = (size_t) juce::ByteOrder::littleEndianShort (record + 28);

        if (pos + 46 + nameLength > length)
            break;

        directory.records.push_back ({ juce::ByteOrder::littleEndianInt (record + 16),
                                       (juce::int64) juce::ByteOrder::littleEndianInt (record + 24),
                                       juce::ByteOrder::littleEndianInt (record + 38),
                                       reinterpret_cast<const char*> (record + 46),
                                       (int) nameLength,
                                       juce::ByteOrder::littleEndianInt (record) == directoryRecordSignature });

        pos += 46 + nameLength + (size_t) juce::ByteOrder::littleEndianShort (record + 30)
               + (size_t) juce::ByteOrder::littleEndianShort (record + 32);
    }

    return directory;
}
} // namespace

void joinParts (juce::MemoryOutputStream& destination, const juce::Array<PayloadPart>& parts)
{
    // One allocation of the final size: grown part by part, the block would
    // be reallocated (and copied) about once per part.
    auto total = destination.getDataSize();

    for (const auto& part : parts)
        total += part.size;

    destination.preallocate (total);

    for (const auto& part : parts)
        destination.write (part.data, part.size);
}

std::unique_ptr<juce::ZipFile> openArchive (const juce::MemoryOutputStream& data)
{
    auto directoryState = juce::Result::ok();
    return openArchive (data.getData(), data.getDataSize(), directoryState);
}

std::unique_ptr<juce::ZipFile> openArchive (const void* data, size_t size, juce::Result& directoryState)
{
    static const char nothing = 0;
    directoryState = juce::Result::ok();

    // Without an end record the reader finds no entries either, after
    // stepping back through the last megabyte 22 bytes at a time.
    if (! readDirectory (data, size).hasEndRecord)
        return std::make_unique<juce::ZipFile> (new juce::MemoryInputStream (&nothing, 0, false), true);

    auto zip = std::make_unique<juce::ZipFile> (new juce::MemoryInputStream (data, size, false), true);
    directoryState = checkDirectory (*zip, data, size);

    if (directoryState.wasOk())
        return zip;

    // Entries read from the wrong place are garbage: names, sizes and
    // offsets that belong to no file. Read nothing rather than that.
    return std::make_unique<juce::ZipFile> (new juce::MemoryInputStream (&nothing, 0, false), true);
}

int findEntry (const juce::ZipFile& zip, const juce::String& name)
{
    return zip.getIndexOfFileName (name, true);
}

std::unique_ptr<juce::InputStream> openEntry (juce::ZipFile& zip, const juce::String& name)
{
    auto index = findEntry (zip, name);

    if (index < 0)
        return {};

    return std::unique_ptr<juce::InputStream> (zip.createStreamForEntry (index));
}

juce::int64 readStream (juce::InputStream& source, juce::OutputStream* destination)
{
    auto limit = source.getTotalLength() - source.getPosition();

    if (limit <= 0)
        limit = std::numeric_limits<juce::int64>::max();

    char buffer[16384];
    juce::int64 total = 0;

    while (total < limit)
    {
        auto n = source.read (buffer, (int) juce::jmin ((juce::int64) sizeof (buffer), limit - total));

        if (n <= 0)
            break;

        if (destination != nullptr && ! destination->write (buffer, (size_t) n))
            break;

        total += n;
    }

    return total;
}

juce::String readText (juce::ZipFile& zip, const juce::String& name)
{
    if (auto stream = openEntry (zip, name))
    {
        juce::MemoryOutputStream text;
        readStream (*stream, &text);
        return text.toString(); // decoded as readEntireStreamAsString does
    }

    return {};
}

bool contains (const juce::ZipFile& zip, const juce::String& prefix)
{
    for (int i = 0; i < zip.getNumEntries(); ++i)
        if (zip.getEntry (i)->filename.startsWith (prefix))
            return true;

    return false;
}

bool containsExactly (const juce::ZipFile& zip, const juce::String& name)
{
    return zip.getIndexOfFileName (name, false) >= 0;
}

juce::int64 getSize (juce::ZipFile& zip, const juce::String& prefix)
{
    juce::int64 total = 0;

    for (int i = 0; i < zip.getNumEntries(); ++i)
    {
        const auto& name = zip.getEntry (i)->filename;

        if (! name.startsWith (prefix))
            continue;

        auto index = findEntry (zip, name);

        if (index < 0 || zip.getEntry (index)->isSymbolicLink)
            continue;

        if (std::unique_ptr<juce::InputStream> stream { zip.createStreamForEntry (index) })
            total += readStream (*stream, nullptr);
    }

    return total;
}

std::vector<juce::uint32> readRecordedCrcs (const void* data, size_t size)
{
    std::vector<juce::uint32> crcs;

    for (const auto& record : readDirectory (data, size).records)
        crcs.push_back (record.crc);

    return crcs;
}

juce::Result checkDirectory (const juce::ZipFile& zip, const void* data, size_t size)
{
    const auto directory = readDirectory (data, size);
    const auto fail = juce::Result::fail ("the central directory does not begin where the end record says, or its records "
                                          "do not follow one another (bytes in front of the archive, or a damaged archive)");

    if (! directory.endRecordWhole || directory.records.size() != (size_t) zip.getNumEntries())
        return fail;

    for (size_t i = 0; i < directory.records.size(); ++i)
    {
        const auto& record = directory.records[i];
        const auto* entry = zip.getEntry ((int) i);

        if (! record.hasSignature || entry->uncompressedSize != record.uncompressedSize
            || entry->externalFileAttributes != record.attributes)
            return fail;

        // Names that are not UTF-8 are decoded otherwise; the fields above
        // still pin such a record to its entry.
        if (juce::CharPointer_UTF8::isValidString (record.name, record.nameLength)
            && entry->filename != juce::String::fromUTF8 (record.name, record.nameLength))
            return fail;
    }

    return juce::Result::ok();
}

juce::Result readWholeEntry (juce::ZipFile& zip, int index, juce::uint32 recordedCrc, juce::MemoryBlock& block)
{
    block.reset();
    const auto* entry = zip.getEntry (index);

    if (entry == nullptr)
        return juce::Result::fail ("no such entry");

    std::unique_ptr<juce::InputStream> stream { zip.createStreamForEntry (index) };

    if (stream == nullptr)
        return juce::Result::fail ("cannot open " + entry->filename);

    // Straight into a block that ends at the recorded size: one copy less
    // than reading through a growing stream, which shows with entries of
    // many megabytes. At most 1 MB of it is allocated before the bytes
    // arrive, and the block doubles as it fills: a damaged entry can record
    // 4 GB over a few bytes of data, more than a 32-bit process can
    // allocate, and a larger first block for every such entry is what the
    // fuzzers spent most of their time on.
    const auto expected = (size_t) juce::jmax ((juce::int64) 0, entry->uncompressedSize);
    block.setSize (juce::jmin (expected, (size_t) 1 << 20), false);
    size_t bytesRead = 0;

    while (bytesRead < expected)
    {
        if (bytesRead == block.getSize())
            block.setSize (juce::jmin (expected, block.getSize() * 2), false);

        auto n = stream->read (static_cast<char*> (block.getData()) + bytesRead,
                               (int) juce::jmin ((size_t) (1 << 30), block.getSize() - bytesRead));

        if (n <= 0)
            break;

        bytesRead += (size_t) n;
    }

    char extra;

    if (bytesRead != expected || stream->read (&extra, 1) > 0)
        return juce::Result::fail ("incomplete entry " + entry->filename);

    auto crc = (juce::uint32)::crc32 (0L, static_cast<const Bytef*> (block.getData()), (uInt) block.getSize());

    if (crc != recordedCrc)
        return juce::Result::fail ("damaged entry " + entry->filename);

    return juce::Result::ok();
}

juce::Result readWholeEntry (juce::ZipFile& zip, const std::vector<juce::uint32>& recordedCrcs, int index, juce::MemoryBlock& block)
{
    if (index < 0 || (size_t) index >= recordedCrcs.size())
        return juce::Result::fail ("no such entry");

    return readWholeEntry (zip, index, recordedCrcs[(size_t) index], block);
}

juce::Result streamEntry (juce::ZipFile& zip, const std::vector<juce::uint32>& recordedCrcs, int index, juce::OutputStream* destination, const std::function<void (juce::int64)>& onBlock)
{
    const auto* entry = zip.getEntry (index);

    if (entry == nullptr || (size_t) index >= recordedCrcs.size())
        return juce::Result::fail ("no such entry");

    std::unique_ptr<juce::InputStream> stream { zip.createStreamForEntry (index) };

    if (stream == nullptr)
        return juce::Result::fail ("cannot open " + entry->filename);

    const auto expected = juce::jmax ((juce::int64) 0, entry->uncompressedSize);
    char buffer[65536];
    juce::int64 total = 0;
    uLong crc = 0; // crc32 of no bytes

    // One byte past the recorded size is asked for, so that a longer entry fails.
    while (total <= expected)
    {
        const auto n = stream->read (buffer, (int) juce::jmin ((juce::int64) sizeof (buffer), expected - total + 1));

        if (n <= 0)
            break;

        total += n;

        if (total > expected)
            break;

        crc = ::crc32 (crc, reinterpret_cast<const Bytef*> (buffer), (uInt) n);

        if (destination != nullptr && ! destination->write (buffer, (size_t) n))
            return juce::Result::fail ("could not write " + entry->filename);

        if (onBlock)
            onBlock (total);
    }

    if (total != expected)
        return juce::Result::fail ("incomplete entry " + entry->filename);

    if ((juce::uint32) crc != recordedCrcs[(size_t) index])
        return juce::Result::fail ("damaged entry " + entry->filename);

    return juce::Result::ok();
}

int countDirectoryRecords (const void* data, size_t size)
{
    const auto records = readDirectory (data, size, true).records.size();
    return (int) juce::jmin (records, (size_t) std::numeric_limits<int>::max());
}

juce::String listEntries (const juce::ZipFile& zip)
{
    juce::String text;

    for (int i = 0; i < zip.getNumEntries(); ++i)
        text << zip.getEntry (i)->filename << "\n";

    return text;
}
} // namespace payload
