#include "payload/PayloadArchive.h"

#include <zlib.h>

#include <limits>

namespace payload
{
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
    auto* stream = new juce::MemoryInputStream (data.getData(), data.getDataSize(), false);
    return std::make_unique<juce::ZipFile> (stream, true);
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
    // juce::ZipFile keeps no CRC, so read the central directory once more. Its
    // records come in the same order as the reader's entries.
    std::vector<juce::uint32> crcs;
    auto* bytes = static_cast<const juce::uint8*> (data);

    if (size < 22)
        return crcs;

    for (size_t pos = size - 22;; --pos)
    {
        if (juce::ByteOrder::littleEndianInt (bytes + pos) == 0x06054b50u)
        {
            auto count = (size_t) juce::ByteOrder::littleEndianShort (bytes + pos + 10);
            auto offset = (size_t) juce::ByteOrder::littleEndianInt (bytes + pos + 16);

            for (size_t i = 0; i < count && offset + 46 <= size; ++i)
            {
                if (juce::ByteOrder::littleEndianInt (bytes + offset) != 0x02014b50u)
                    break;

                crcs.push_back (juce::ByteOrder::littleEndianInt (bytes + offset + 16));
                offset += 46u + (size_t) juce::ByteOrder::littleEndianShort (bytes + offset + 28)
                          + (size_t) juce::ByteOrder::littleEndianShort (bytes + offset + 30)
                          + (size_t) juce::ByteOrder::littleEndianShort (bytes + offset + 32);
            }

            break;
        }

        if (pos == 0 || size - pos > 22 + 65535)
            break;
    }

    return crcs;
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

    // Straight into a block of the recorded size: one copy less than reading
    // through a growing stream, which shows with entries of many megabytes.
    // At most 32 MB of it are allocated before the bytes arrive, and the
    // block doubles as it fills: a damaged entry can record 4 GB over a few
    // bytes of data, more than a 32-bit process can allocate.
    const auto expected = (size_t) juce::jmax ((juce::int64) 0, entry->uncompressedSize);
    block.setSize (juce::jmin (expected, (size_t) 32 << 20), false);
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

juce::String listEntries (const juce::ZipFile& zip)
{
    juce::String text;

    for (int i = 0; i < zip.getNumEntries(); ++i)
        text << zip.getEntry (i)->filename << "\n";

    return text;
}
} // namespace payload
