#include "payload/Archive.h"

#include "payload/ArchiveDirectory.h"

#include <zlib.h>

#include <limits>
#include <unordered_map>

namespace payload
{
namespace
{
std::unique_ptr<juce::ZipFile> makeEmptyReader()
{
    static const char nothing = 0;
    return std::make_unique<juce::ZipFile> (new juce::MemoryInputStream (&nothing, 0, false), true);
}

/** Reads `source` to its end, or as far as its length says, through a small
    buffer into `destination`. JUCE's own ways of reading a whole stream
    allocate its stated length up front. */
void readStream (juce::InputStream& source, juce::OutputStream& destination)
{
    auto limit = source.getTotalLength() - source.getPosition();

    if (limit <= 0)
        limit = std::numeric_limits<juce::int64>::max();

    char buffer[16384];
    juce::int64 total = 0;

    while (total < limit)
    {
        auto n = source.read (buffer, (int) juce::jmin ((juce::int64) sizeof (buffer), limit - total));

        if (n <= 0 || ! destination.write (buffer, (size_t) n))
            break;

        total += n;
    }
}

/** A character in upper case, as String::toUpperCase makes it; ASCII here
    rather than through the C library, a call into a DLL per character under
    Windows. */
juce::juce_wchar toUpper (juce::juce_wchar c)
{
    if (c < 128)
        return c >= 'a' && c <= 'z' ? (juce::juce_wchar) (c - ('a' - 'A')) : c;

    return juce::CharacterFunctions::toUpperCase (c);
}

/** Hash and equality of names by their upper case, without copying them. */
struct UpperCaseHash
{
    size_t operator() (const juce::String& name) const noexcept
    {
        size_t hash = 0;

        for (auto p = name.getCharPointer(); ! p.isEmpty();)
            hash = hash * 31 + (size_t) toUpper (p.getAndAdvance());

        return hash;
    }
};

struct UpperCaseEqual
{
    bool operator() (const juce::String& a, const juce::String& b) const noexcept
    {
        for (auto p = a.getCharPointer(), q = b.getCharPointer();;)
        {
            const auto c = toUpper (p.getAndAdvance());

            if (c != toUpper (q.getAndAdvance()))
                return false;

            if (c == 0)
                return true;
        }
    }
};
} // namespace

Archive::Archive (std::unique_ptr<juce::InputStream> source)
{
    jassert (source != nullptr);
    const ArchiveDirectory directory (*source);

    // Without an end record the reader finds no entries either, after
    // stepping back through the last megabyte 22 bytes at a time.
    if (! directory.hasEndRecord())
    {
        zip = makeEmptyReader();
        return;
    }

    if (! directory.mayMatch())
    {
        directoryState = ArchiveDirectory::mismatch();
        zip = makeEmptyReader();
        return;
    }

    zip = std::make_unique<juce::ZipFile> (source.release(), true);
    directoryState = directory.matches (*zip);

    if (directoryState.failed())
    {
        // Entries read from the wrong place are garbage: names, sizes and
        // offsets that belong to no file. Read nothing rather than that.
        zip = makeEmptyReader();
        return;
    }

    for (const auto& record : directory.getRecords())
        recordedCrcs.push_back (record.crc);
}

Archive::Archive (const juce::Array<PayloadPart>& parts)
    : Archive (std::make_unique<PayloadPartsInputStream> (parts))
{
}

Archive::~Archive() = default;

int Archive::getNumEntries() const
{
    return zip->getNumEntries();
}

const juce::ZipFile::ZipEntry* Archive::getEntry (int index) const
{
    return zip->getEntry (index);
}

/** The first entry of each name in upper case: findEntry's rule. */
struct Archive::NameIndex
{
    std::unordered_map<juce::String, int, UpperCaseHash, UpperCaseEqual> firstOfName;
};

const Archive::NameIndex& Archive::getNameIndex() const
{
    // Every entry of a bundle is read by its name: a walk of the entries per
    // name grew with the square of their number (minutes for a library of
    // tens of thousands of presets).
    if (nameIndex == nullptr)
    {
        nameIndex = std::make_unique<NameIndex>();
        nameIndex->firstOfName.reserve ((size_t) zip->getNumEntries());

        for (int i = 0; i < zip->getNumEntries(); ++i)
            nameIndex->firstOfName.try_emplace (zip->getEntry (i)->filename, i);
    }

    return *nameIndex;
}

int Archive::findEntry (const juce::String& name) const
{
    const auto& index = getNameIndex().firstOfName;
    const auto found = index.find (name);
    return found != index.end() ? found->second : -1;
}

bool Archive::contains (const juce::String& prefix) const
{
    for (int i = 0; i < zip->getNumEntries(); ++i)
        if (zip->getEntry (i)->filename.startsWith (prefix))
            return true;

    return false;
}

bool Archive::containsExactly (const juce::String& name) const
{
    return zip->getIndexOfFileName (name, false) >= 0;
}

juce::int64 Archive::getEntrySize (const juce::String& name) const
{
    const auto* entry = zip->getEntry (findEntry (name));
    return entry != nullptr ? juce::jmax ((juce::int64) 0, entry->uncompressedSize) : 0;
}

const std::vector<int>& Archive::getFirstOfEachName() const
{
    // By the upper case of each name, findEntry's case rule, in one pass:
    // a search per entry grew with the square of the number of entries.
    // The names are compared character by character in upper case rather
    // than each copied into upper case, and ASCII is raised here rather than
    // by the C library (a call into a DLL per character under Windows): for
    // a library of hundreds of files the copies and calls were most of the
    // plan's time for its row.
    if (firstOfEachName.empty() && zip->getNumEntries() > 0)
    {
        firstOfEachName.reserve ((size_t) zip->getNumEntries());

        for (int i = 0; i < zip->getNumEntries(); ++i)
            firstOfEachName.push_back (findEntry (zip->getEntry (i)->filename));
    }

    return firstOfEachName;
}

juce::int64 Archive::getSize (const juce::String& prefix) const
{
    // Each name counts with the entry that findEntry gives for it. The plan
    // asks once for every bundle row: the names are matched up once per
    // archive, not once per question.
    const auto& firstOfName = getFirstOfEachName();
    juce::int64 total = 0;

    for (int i = 0; i < zip->getNumEntries(); ++i)
    {
        if (! zip->getEntry (i)->filename.startsWith (prefix))
            continue;

        const auto* entry = zip->getEntry (firstOfName[(size_t) i]);

        if (! entry->isSymbolicLink)
            total += juce::jmax ((juce::int64) 0, entry->uncompressedSize);
    }

    return total;
}

bool Archive::readBytes (const juce::String& name, juce::MemoryBlock& bytes)
{
    bytes.reset();
    const auto index = findEntry (name);

    if (index < 0)
        return false;

    if (std::unique_ptr<juce::InputStream> stream { zip->createStreamForEntry (index) })
    {
        juce::MemoryOutputStream out (bytes, false);
        readStream (*stream, out);
    }

    return true;
}

juce::String Archive::readText (const juce::String& name)
{
    juce::MemoryBlock bytes;
    readBytes (name, bytes);
    return juce::String::createStringFromData (bytes.getData(), (int) bytes.getSize()); // as readEntireStreamAsString decodes
}

juce::Result Archive::streamEntry (const juce::String& name, juce::OutputStream* destination, const std::function<void (juce::int64)>& onBlock)
{
    return streamEntry (findEntry (name), destination, onBlock);
}

juce::Result Archive::streamEntry (int index, juce::OutputStream* destination, const std::function<void (juce::int64)>& onBlock)
{
    const auto* entry = zip->getEntry (index);

    if (entry == nullptr || (size_t) index >= recordedCrcs.size())
        return juce::Result::fail ("no such entry");

    std::unique_ptr<juce::InputStream> stream { zip->createStreamForEntry (index) };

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

juce::Result Archive::readLinkText (const juce::String& name, juce::String& text)
{
    text = {};
    const auto index = findEntry (name);
    const auto* entry = zip->getEntry (index);

    if (entry == nullptr)
        return juce::Result::fail ("no such entry");

    // Refused by its recorded size, which streamEntry then holds the bytes to.
    if (entry->uncompressedSize > maximumLinkTextBytes)
        return juce::Result::fail ("link text too long in " + entry->filename);

    juce::MemoryOutputStream bytes (256);
    auto read = streamEntry (index, &bytes, {});

    if (read.wasOk())
        text = juce::String::createStringFromData (bytes.getData(), (int) bytes.getDataSize());

    return read;
}

juce::String Archive::listEntries() const
{
    juce::String text;

    for (int i = 0; i < zip->getNumEntries(); ++i)
        text << zip->getEntry (i)->filename << "\n";

    return text;
}
} // namespace payload
