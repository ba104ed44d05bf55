#include "payload/ArchiveDirectory.h"

#include <algorithm>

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

} // namespace

ArchiveDirectory::ArchiveDirectory (juce::InputStream& archive, bool walkPastCount)
{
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
        return;

    endRecordFound = true;
    juce::uint8 endRecord[22];

    // The reader takes the fields from a short read's stale buffer.
    if (! in.read (end, endRecord, sizeof (endRecord)))
    {
        endRecordWhole = false;
        return;
    }

    const auto count = (int) juce::ByteOrder::littleEndianShort (endRecord + 10);
    auto offset = (juce::int64) juce::ByteOrder::littleEndianInt (endRecord + 16);

    if (offset >= 4 && in.readUint32 (offset) != directoryRecordSignature
        && in.readUint32 (offset - 4) == directoryRecordSignature)
        offset -= 4;

    if (offset >= total)
        return;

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

        records.push_back ({ juce::ByteOrder::littleEndianInt (record + 16),
                             (juce::int64) juce::ByteOrder::littleEndianInt (record + 24),
                             juce::ByteOrder::littleEndianInt (record + 38),
                             std::move (name),
                             juce::ByteOrder::littleEndianInt (record) == directoryRecordSignature });

        pos += 46 + (juce::int64) nameLength + juce::ByteOrder::littleEndianShort (record + 30)
               + juce::ByteOrder::littleEndianShort (record + 32);
    }
}

bool ArchiveDirectory::mayMatch() const
{
    return endRecordWhole && std::all_of (records.begin(), records.end(), [] (const auto& r)
                                          { return r.hasSignature; });
}

juce::Result ArchiveDirectory::mismatch()
{
    return juce::Result::fail ("the central directory does not begin where the end record says, or its records "
                               "do not follow one another (bytes in front of the archive, or a damaged archive)");
}

juce::Result ArchiveDirectory::matches (const juce::ZipFile& zip) const
{
    if (! endRecordWhole || records.size() != (size_t) zip.getNumEntries())
        return mismatch();

    for (size_t i = 0; i < records.size(); ++i)
    {
        const auto& record = records[i];
        const auto* entry = zip.getEntry ((int) i);

        if (! record.hasSignature || entry->uncompressedSize != record.uncompressedSize
            || entry->externalFileAttributes != record.attributes)
            return mismatch();

        // Names that are not UTF-8 are decoded otherwise; the fields above
        // still pin such a record to its entry.
        const auto* name = static_cast<const char*> (record.name.getData());
        const auto nameLength = (int) record.name.getSize();

        if (juce::CharPointer_UTF8::isValidString (name, nameLength)
            && entry->filename != juce::String::fromUTF8 (name, nameLength))
            return mismatch();
    }

    return juce::Result::ok();
}
} // namespace payload
