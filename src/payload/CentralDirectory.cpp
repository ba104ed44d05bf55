#include "payload/CentralDirectory.h"

#include <algorithm>
#include <numeric>

namespace payload
{
namespace
{
constexpr juce::uint32 endRecordSignature = 0x06054b50u;
constexpr juce::uint32 zip64LocatorSignature = 0x07064b50u;
constexpr juce::uint32 zip64EndRecordSignature = 0x06064b50u;
constexpr juce::uint32 directoryRecordSignature = 0x02014b50u;
constexpr juce::uint32 inZip64Field = 0xffffffffu;

// Offsets and sizes are taken up to this, so that an offset, a header and a
// size add up without overflow; what records more lies anyway.
constexpr juce::int64 largestPosition = (juce::int64) 1 << 60;

/** Little-endian numbers at a position; each read sets `ok` false when the
    bytes are not there. */
struct Fields
{
    juce::InputStream& in;
    bool ok = true;

    bool read (juce::int64 position, void* bytes, int length)
    {
        ok = ok && position >= 0 && in.setPosition (position) && in.read (bytes, length) == length;
        return ok;
    }

    juce::uint64 get (juce::int64 position, int length)
    {
        juce::uint8 b[8] = {};

        if (! read (position, b, length))
            return 0;

        juce::uint64 value = 0;

        for (int i = length; --i >= 0;)
            value = (value << 8) | b[i];

        return value;
    }
};

juce::int64 limited (juce::uint64 value)
{
    return (juce::int64) juce::jmin (value, (juce::uint64) largestPosition);
}

/** The position of the last end record's signature in the bytes that may
    hold one, or -1. */
juce::int64 findLastEndRecord (juce::InputStream& in)
{
    const auto total = in.getTotalLength();
    const auto start = juce::jmax ((juce::int64) 0, total - 22 - 65535);

    if (total < 22)
        return -1;

    juce::HeapBlock<juce::uint8> tail ((size_t) (total - start));

    if (! in.setPosition (start) || in.read (tail.get(), (int) (total - start)) != (int) (total - start))
        return -1;

    for (auto i = total - start - 22; i >= 0; --i)
        if (juce::ByteOrder::littleEndianInt (tail.get() + i) == endRecordSignature)
            return start + i;

    return -1;
}

/** The 64-bit values of a ZIP64 extra field that replace the record's
    32-bit ones marked as in it, in the field's order. */
void readZip64Field (const juce::MemoryBlock& extra, juce::uint64* values[3])
{
    const auto* b = static_cast<const juce::uint8*> (extra.getData());
    const auto size = (int) extra.getSize();

    for (int at = 0; at + 4 <= size;)
    {
        const auto tag = juce::ByteOrder::littleEndianShort (b + at);
        const auto length = (int) juce::ByteOrder::littleEndianShort (b + at + 2);
        at += 4;

        if (tag == 1)
        {
            for (int v = 0, field = at; v < 3; ++v)
            {
                if (*values[v] != inZip64Field || field + 8 > at + length || field + 8 > size)
                    continue;

                *values[v] = juce::ByteOrder::littleEndianInt64 (b + field);
                field += 8;
            }

            return;
        }

        at += length;
    }
}
/** Is the name in Info-ZIP's Unicode path field, which libzip reads in
    place of the stored one, the name `sameName` expects? */
bool hasUnicodeName (const juce::MemoryBlock& extra, int index, const CentralDirectory::NameCheck& sameName)
{
    const auto* b = static_cast<const char*> (extra.getData());
    const auto size = (int) extra.getSize();

    for (int at = 0; at + 4 <= size;)
    {
        const auto tag = juce::ByteOrder::littleEndianShort (b + at);
        const auto length = (int) juce::ByteOrder::littleEndianShort (b + at + 2);

        // A version byte and the CRC-32 of the stored name come first.
        if (tag == 0x7075 && length > 5 && at + 4 + length <= size)
            return sameName (index, b + at + 9, length - 5);

        at += 4 + length;
    }

    return false;
}
} // namespace

bool CentralDirectory::read (juce::InputStream& source, int expectedEntries, const NameCheck& sameName, std::vector<Record>& records)
{
    records.clear();
    Fields in { source };
    const auto end = findLastEndRecord (source);

    if (end < 0)
        return false;

    auto size = in.get (end + 12, 4);
    auto offset = in.get (end + 16, 4);

    if (end >= 20 && in.get (end - 20, 4) == zip64LocatorSignature)
    {
        const auto zip64End = limited (in.get (end - 20 + 8, 8));

        if (in.get (zip64End, 4) != zip64EndRecordSignature)
            return false;

        size = in.get (zip64End + 40, 8);
        offset = in.get (zip64End + 48, 8);
    }

    if (! in.ok || size >= (juce::uint64) largestPosition || offset >= (juce::uint64) largestPosition)
        return false;

    // The records one after another, until the directory's size is used up
    // (the end record's 16-bit count wraps at 65,536 entries).
    records.reserve ((size_t) juce::jmax (0, expectedEntries));
    const auto directoryEnd = (juce::int64) (offset + size);
    juce::MemoryBlock name, extra;

    for (auto at = (juce::int64) offset; at < directoryEnd;)
    {
        juce::uint8 h[46];

        if ((int) records.size() >= expectedEntries || ! in.read (at, h, 46) || juce::ByteOrder::littleEndianInt (h) != directoryRecordSignature)
            return false;

        juce::uint64 compressed = juce::ByteOrder::littleEndianInt (h + 20);
        juce::uint64 uncompressed = juce::ByteOrder::littleEndianInt (h + 24);
        juce::uint64 headerOffset = juce::ByteOrder::littleEndianInt (h + 42);
        const auto nameLength = (int) juce::ByteOrder::littleEndianShort (h + 28);
        const auto extraLength = (int) juce::ByteOrder::littleEndianShort (h + 30);
        const auto commentLength = (int) juce::ByteOrder::littleEndianShort (h + 32);
        name.setSize ((size_t) nameLength + 1, true);
        extra.setSize ((size_t) extraLength, true);

        if ((nameLength > 0 && ! in.read (at + 46, name.getData(), nameLength)) || (extraLength > 0 && ! in.read (at + 46 + nameLength, extra.getData(), extraLength)))
            return false;

        static_cast<char*> (name.getData())[nameLength] = 0;

        if (! sameName ((int) records.size(), static_cast<const char*> (name.getData()), nameLength) && ! hasUnicodeName (extra, (int) records.size(), sameName))
            return false;

        juce::uint64* values[3] = { &uncompressed, &compressed, &headerOffset };
        readZip64Field (extra, values);

        const auto start = limited (headerOffset);
        records.push_back ({ start, juce::jmin (start + 30 + nameLength + limited (compressed), largestPosition) });
        at += 46 + nameLength + extraLength + commentLength;
    }

    return (int) records.size() == expectedEntries;
}

bool CentralDirectory::findOverlap (const std::vector<Record>& records, int& first, int& second, int& count)
{
    std::vector<int> order (records.size());
    std::iota (order.begin(), order.end(), 0);
    std::stable_sort (order.begin(), order.end(), [&] (int a, int b)
                      { return records[(size_t) a].headerOffset < records[(size_t) b].headerOffset; });

    // The entry reaching furthest so far: any that starts before its end
    // shares its bytes.
    count = 0;
    int furthest = -1;

    for (const auto i : order)
    {
        const auto& r = records[(size_t) i];

        if (furthest >= 0 && r.headerOffset < records[(size_t) furthest].end)
        {
            if (count++ == 0)
            {
                first = furthest;
                second = i;
            }
        }

        if (furthest < 0 || r.end > records[(size_t) furthest].end)
            furthest = i;
    }

    return count > 0;
}
} // namespace payload
