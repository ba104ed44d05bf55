#include "payload/PayloadArchive.h"

#include "payload/PayloadPartsInputStream.h"

#include <zlib.h>

#include <algorithm>
#include <limits>
#include <unordered_map>

namespace payload
{
namespace
{
constexpr juce::uint32 endRecordSignature = 0x06054b50u;
constexpr juce::uint32 directoryRecordSignature = 0x02014b50u;

/** Reads a seekable stream through a window of a few kilobytes, so that the
    walks below cost one read per window rather than one per field. Bytes
    past the end read as zero. */
class WindowedReader
{
public:
    explicit WindowedReader (juce::InputStream& sourceToUse)
        : source (sourceToUse), total (juce::jmax ((juce::int64) 0, sourceToUse.getTotalLength()))
    {
    }

    juce::int64 getTotal() const { return total; }

    /** Copies `count` bytes at `pos` into `out`; false when they do not all
        lie inside the stream. */
    bool read (juce::int64 pos, void* out, size_t count)
    {
        if (pos < 0 || pos + (juce::int64) count > total)
            return false;

        auto* dest = static_cast<char*> (out);

        while (count > 0)
        {
            if (! fill (pos))
                return false;

            const auto offset = (size_t) (pos - windowStart);
            const auto n = juce::jmin (count, windowSize - offset);
            std::memcpy (dest, window + offset, n);
            dest += n;
            pos += (juce::int64) n;
            count -= n;
        }

        return true;
    }

    /** The signature-sized number at `pos`, or 0 past the end, as a stream would read it. */
    juce::uint32 readUint32 (juce::int64 pos)
    {
        juce::uint8 b[4];
        return read (pos, b, 4) ? juce::ByteOrder::littleEndianInt (b) : 0;
    }

private:
    bool fill (juce::int64 pos)
    {
        if (pos >= windowStart && pos < windowStart + (juce::int64) windowSize)
            return true;

        // Centred a little below `pos`: the search for the end record walks
        // backwards, the directory walk forwards.
        windowStart = juce::jmax ((juce::int64) 0, pos - (juce::int64) sizeof (window) / 2);
        windowSize = 0;

        if (! source.setPosition (windowStart))
            return false;

        const auto n = source.read (window, (int) juce::jmin ((juce::int64) sizeof (window), total - windowStart));

        if (n <= 0 || pos >= windowStart + n)
            return false;

        windowSize = (size_t) n;
        return true;
    }

    juce::InputStream& source;
    const juce::int64 total;
    char window[8192];
    juce::int64 windowStart = 0;
    size_t windowSize = 0;
};

struct DirectoryRecord
{
    juce::uint32 crc;
    juce::int64 uncompressedSize;
    juce::uint32 attributes;
    juce::MemoryBlock name;
    bool hasSignature;
};

struct Directory
{
    bool hasEndRecord = false;
    bool endRecordWhole = true;
    std::vector<DirectoryRecord> records;

    /** Could the reader and this walk agree at all? Checked before the
        reader is made: over a stated offset that is wrong, the reader would
        load everything from there to the end as its directory. */
    bool mayMatch() const
    {
        return endRecordWhole && std::all_of (records.begin(), records.end(), [] (const auto& r)
                                              { return r.hasSignature; });
    }
};

/** The central directory's records, found and walked step by step as
    juce::ZipFile walks them (juce_ZipFile.cpp, findCentralDirectoryFileHeader
    and init), so that record i belongs to the reader's entry i: the end
    record searched backwards over the last megabyte, 22 bytes at a time, and
    a directory offset 4 bytes too high taken back, as some writers store it.
    Whether each record starts with its signature is noted, not required:
    the reader does not look. Holds one record at a time besides the list.
    `walkPastCount` goes on past the end record's count while records
    follow, to find those that the reader leaves out. */
Directory readDirectory (juce::InputStream& archive, bool walkPastCount = false)
{
    Directory directory;
    WindowedReader in (archive);
    const auto total = in.getTotal();
    const auto lowest = juce::jmax ((juce::int64) 0, total - 1048576);
    juce::int64 end = -1;

    for (auto pos = total; pos > lowest && end < 0;)
    {
        pos = juce::jmax ((juce::int64) 0, pos - 22);

        if (pos + 22 > total)
            break;

        for (int i = 0; i < 22 && end < 0; ++i)
            if (in.readUint32 (pos + i) == endRecordSignature)
                end = pos + i;
    }

    if (end < 0)
        return directory;

    directory.hasEndRecord = true;
    juce::uint8 endRecord[22];

    // The reader takes the fields from a short read's stale buffer.
    if (! in.read (end, endRecord, sizeof (endRecord)))
    {
        directory.endRecordWhole = false;
        return directory;
    }

    const auto count = (int) juce::ByteOrder::littleEndianShort (endRecord + 10);
    auto offset = (juce::int64) juce::ByteOrder::littleEndianInt (endRecord + 16);

    if (offset >= 4 && in.readUint32 (offset) != directoryRecordSignature
        && in.readUint32 (offset - 4) == directoryRecordSignature)
        offset -= 4;

    if (offset >= total)
        return directory;

    auto pos = offset;

    // Past the count, only records that carry their signature are taken.
    for (int i = 0; i < count || walkPastCount; ++i)
    {
        juce::uint8 record[46];

        if (! in.read (pos, record, sizeof (record)))
            break;

        if (i >= count && juce::ByteOrder::littleEndianInt (record) != directoryRecordSignature)
            break;

        const auto nameLength = (size_t) juce::ByteOrder::littleEndianShort (record + 28);
        juce::MemoryBlock name (nameLength);

        if (! in.read (pos + 46, name.getData(), nameLength))
            break;

        directory.records.push_back ({ juce::ByteOrder::littleEndianInt (record + 16),
                                       (juce::int64) juce::ByteOrder::littleEndianInt (record + 24),
                                       juce::ByteOrder::littleEndianInt (record + 38),
                                       std::move (name),
                                       juce::ByteOrder::littleEndianInt (record) == directoryRecordSignature });

        pos += 46 + (juce::int64) nameLength + juce::ByteOrder::littleEndianShort (record + 30)
               + juce::ByteOrder::littleEndianShort (record + 32);
    }

    return directory;
}

std::unique_ptr<juce::ZipFile> makeEmptyReader()
{
    static const char nothing = 0;
    return std::make_unique<juce::ZipFile> (new juce::MemoryInputStream (&nothing, 0, false), true);
}

juce::Result directoryMismatch()
{
    return juce::Result::fail ("the central directory does not begin where the end record says, or its records "
                               "do not follow one another (bytes in front of the archive, or a damaged archive)");
}
/** checkDirectory over a directory read already. */
juce::Result checkDirectory (const juce::ZipFile& zip, const Directory& directory)
{
    if (! directory.endRecordWhole || directory.records.size() != (size_t) zip.getNumEntries())
        return directoryMismatch();

    for (size_t i = 0; i < directory.records.size(); ++i)
    {
        const auto& record = directory.records[i];
        const auto* entry = zip.getEntry ((int) i);

        if (! record.hasSignature || entry->uncompressedSize != record.uncompressedSize
            || entry->externalFileAttributes != record.attributes)
            return directoryMismatch();

        // Names that are not UTF-8 are decoded otherwise; the fields above
        // still pin such a record to its entry.
        const auto* name = static_cast<const char*> (record.name.getData());
        const auto nameLength = (int) record.name.getSize();

        if (juce::CharPointer_UTF8::isValidString (name, nameLength)
            && entry->filename != juce::String::fromUTF8 (name, nameLength))
            return directoryMismatch();
    }

    return juce::Result::ok();
}
} // namespace

std::unique_ptr<juce::ZipFile> openArchive (std::unique_ptr<juce::InputStream> source, juce::Result& directoryState, std::vector<juce::uint32>* recordedCrcs)
{
    directoryState = juce::Result::ok();

    if (recordedCrcs != nullptr)
        recordedCrcs->clear();

    jassert (source != nullptr);
    const auto directory = readDirectory (*source);

    // Without an end record the reader finds no entries either, after
    // stepping back through the last megabyte 22 bytes at a time.
    if (! directory.hasEndRecord)
        return makeEmptyReader();

    if (! directory.mayMatch())
    {
        directoryState = directoryMismatch();
        return makeEmptyReader();
    }

    auto zip = std::make_unique<juce::ZipFile> (source.release(), true);
    directoryState = checkDirectory (*zip, directory);

    if (directoryState.wasOk())
    {
        if (recordedCrcs != nullptr)
            for (const auto& record : directory.records)
                recordedCrcs->push_back (record.crc);

        return zip;
    }

    // Entries read from the wrong place are garbage: names, sizes and
    // offsets that belong to no file. Read nothing rather than that.
    return makeEmptyReader();
}

std::unique_ptr<juce::ZipFile> openArchive (const juce::Array<PayloadPart>& parts, std::vector<juce::uint32>* recordedCrcs)
{
    auto directoryState = juce::Result::ok();
    return openArchive (std::make_unique<PayloadPartsInputStream> (parts), directoryState, recordedCrcs);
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

juce::int64 getSize (const juce::ZipFile& zip, const juce::String& prefix)
{
    // Each name counts with the entry that findEntry gives for it: the first
    // of that name in any case. One pass keeps every name seen by its upper
    // case, findEntry's case rule; a search per entry made the plan grow with
    // the number of entries.
    std::unordered_map<juce::String, int> firstOfName;
    juce::int64 total = 0;

    for (int i = 0; i < zip.getNumEntries(); ++i)
    {
        const auto& name = zip.getEntry (i)->filename;
        const auto index = firstOfName.try_emplace (name.toUpperCase(), i).first->second;

        if (name.startsWith (prefix) && ! zip.getEntry (index)->isSymbolicLink)
            total += getSize (zip, index);
    }

    return total;
}

juce::int64 getSize (const juce::ZipFile& zip, int index)
{
    const auto* entry = zip.getEntry (index);
    return entry != nullptr ? juce::jmax ((juce::int64) 0, entry->uncompressedSize) : 0;
}

std::vector<juce::uint32> readRecordedCrcs (juce::InputStream& archive)
{
    std::vector<juce::uint32> crcs;

    for (const auto& record : readDirectory (archive).records)
        crcs.push_back (record.crc);

    return crcs;
}

juce::Result checkDirectory (const juce::ZipFile& zip, juce::InputStream& archive)
{
    return checkDirectory (zip, readDirectory (archive));
}

juce::Result streamEntry (juce::ZipFile& zip, const std::vector<juce::uint32>& recordedCrcs, int index, juce::OutputStream* destination, const std::function<void (juce::int64)>& onBlock)
{
    const auto* entry = zip.getEntry (index);

    if (entry == nullptr || (size_t) index >= recordedCrcs.size())
        return juce::Result::fail ("no such entry");

    std::unique_ptr<juce::InputStream> stream { zip.createStreamForEntry (index) };

    if (stream == nullptr)
        return juce::Result::fail ("cannot open " + entry->filename);

    // Read up to one byte past the recorded size: a damaged entry can record
    // 4 GB over a few bytes of data, or few bytes over many.
    constexpr int blockSize = 65536;
    juce::HeapBlock<char> block (blockSize);
    const auto expected = juce::jmax ((juce::int64) 0, entry->uncompressedSize);
    juce::int64 bytesRead = 0;
    uLong crc = ::crc32 (0L, nullptr, 0);

    while (bytesRead <= expected)
    {
        const auto n = stream->read (block.get(), (int) juce::jmin ((juce::int64) blockSize, expected + 1 - bytesRead));

        if (n <= 0)
            break;

        if (bytesRead + n > expected)
            return juce::Result::fail ("incomplete entry " + entry->filename);

        if (destination != nullptr && ! destination->write (block.get(), (size_t) n))
            return juce::Result::fail ("cannot write " + entry->filename);

        crc = ::crc32 (crc, reinterpret_cast<const Bytef*> (block.get()), (uInt) n);
        bytesRead += n;

        if (onBlock)
            onBlock (bytesRead);
    }

    if (bytesRead != expected)
        return juce::Result::fail ("incomplete entry " + entry->filename);

    if ((juce::uint32) crc != recordedCrcs[(size_t) index])
        return juce::Result::fail ("damaged entry " + entry->filename);

    return juce::Result::ok();
}

juce::Result readLinkText (juce::ZipFile& zip, const std::vector<juce::uint32>& recordedCrcs, int index, juce::String& text)
{
    text = {};
    const auto* entry = zip.getEntry (index);

    if (entry == nullptr)
        return juce::Result::fail ("no such entry");

    // Refused by its recorded size, which streamEntry then holds the bytes to.
    if (entry->uncompressedSize > maximumLinkTextBytes)
        return juce::Result::fail ("link text too long in " + entry->filename);

    juce::MemoryOutputStream bytes (256);
    auto read = streamEntry (zip, recordedCrcs, index, &bytes);

    if (read.wasOk())
        text = juce::String::createStringFromData (bytes.getData(), (int) bytes.getDataSize());

    return read;
}

int countDirectoryRecords (juce::InputStream& archive)
{
    const auto records = readDirectory (archive, true).records.size();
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
