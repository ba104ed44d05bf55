#include "payload/Archive.h"

#include "payload/CentralDirectory.h"
#include "payload/HashedIndex.h"

#include <zip.h>

#include <cstring>
#include <limits>

namespace payload
{
namespace
{
/** A name as the installer reads it: UTF-8 when it is valid UTF-8, else each
    byte as Windows-1252 (an older tool's code page, or a damaged archive).
    juce::String keeps UTF-8 bytes unchecked, and its operations then
    disagree about where a character ends. */
juce::String decodeName (const char* raw)
{
    if (raw == nullptr)
        return {};

    const auto length = (int) std::strlen (raw);

    if (juce::CharPointer_UTF8::isValidString (raw, length))
        return juce::String::fromUTF8 (raw, length);

    juce::String name;
    name.preallocateBytes ((size_t) length * 3);

    for (int i = 0; i < length; ++i)
        name += juce::String::charToString (juce::CharacterFunctions::getUnicodeCharFromWindows1252Codepage ((juce::uint8) raw[i]));

    return name;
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

juce::uint32 upperCaseHash (const juce::String& name)
{
    juce::uint32 hash = 2166136261u;

    for (auto p = name.getCharPointer(); ! p.isEmpty();)
        hash = (hash ^ (juce::uint32) toUpper (p.getAndAdvance())) * 16777619u;

    return hash;
}

bool equalIgnoringCase (const juce::String& a, const juce::String& b)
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

constexpr juce::uint32 endRecordSignature = 0x06054b50u;

// ZIP64 sizes take 64 bits, and a damaged archive may record any of them.
// Deflate inflates to at most about 1,032 times its size: an entry of the
// largest archive to about 4.3 TB, far below this. What records more is
// read as this much (and then found short); sums stop at the other.
constexpr juce::int64 largestEntryBytes = (juce::int64) 1 << 44;
constexpr juce::int64 largestTotalBytes = (juce::int64) 1 << 62;

/** Does an end record's signature lie in the last bytes that may hold one
    (the record and the longest comment)? Only to tell a damaged archive
    from something that is no ZIP archive at all: libzip reports both alike. */
bool hasEndRecordSignature (juce::InputStream& source)
{
    const auto total = source.getTotalLength();
    const auto start = juce::jmax ((juce::int64) 0, total - 22 - 65535);
    juce::HeapBlock<juce::uint8> tail ((size_t) (total - start));

    if (total < 22 || ! source.setPosition (start) || source.read (tail.get(), (int) (total - start)) != (int) (total - start))
        return false;

    for (auto i = total - start - 22; i >= 0; --i)
        if (juce::ByteOrder::littleEndianInt (tail.get() + i) == endRecordSignature)
            return true;

    return false;
}

/** Does the stream begin as a ZIP archive does, with an entry's local header? */
bool beginsWithLocalHeader (juce::InputStream& source)
{
    juce::uint8 b[4] = {};
    return source.setPosition (0) && source.read (b, 4) == 4 && juce::ByteOrder::littleEndianInt (b) == 0x04034b50u;
}

/** How the reader names a compression method it does not decompress. */
juce::String nameOfMethod (int method)
{
    switch (method)
    {
        case ZIP_CM_SHRINK:
            return "shrink";
        case ZIP_CM_IMPLODE:
            return "implode";
        case ZIP_CM_DEFLATE64:
            return "deflate64";
        case ZIP_CM_BZIP2:
            return "bzip2";
        case ZIP_CM_LZMA:
            return "LZMA";
        case 93: // Zstandard, newer than libzip 1.7.3's names
            return "Zstandard";
        case ZIP_CM_XZ:
            return "XZ";
        case ZIP_CM_PPMD:
            return "PPMd";
        default:
            return "an unknown method";
    }
}
} // namespace

/** libzip over a juce::InputStream: the stream is the archive, read in
    blocks through a buffer (libzip reads the directory a record at a time).
    The zip_t is libzip's; the stream stays ours and outlives it. */
struct Archive::Reader
{
    explicit Reader (std::unique_ptr<juce::InputStream> sourceToRead)
        : stream (sourceToRead.release(), bufferSize, true)
    {
        zip_error_init (&error);
    }

    ~Reader()
    {
        if (zip != nullptr)
            zip_discard (zip);

        zip_error_fini (&error);
    }

    /** False when libzip could not read the archive's directory. */
    bool open()
    {
        zip_error_t openError;
        zip_error_init (&openError);
        auto* source = zip_source_function_create (&Reader::call, this, &openError);

        if (source != nullptr)
        {
            zip = zip_open_from_source (source, ZIP_RDONLY, &openError);

            if (zip == nullptr)
                zip_source_free (source);
        }

        zip_error_fini (&openError);
        return zip != nullptr;
    }

    static zip_int64_t call (void* userdata, void* data, zip_uint64_t length, zip_source_cmd_t command)
    {
        auto& self = *static_cast<Reader*> (userdata);
        auto& in = self.stream;

        switch (command)
        {
            case ZIP_SOURCE_OPEN:
                return in.setPosition (0) ? 0 : self.fail (ZIP_ER_SEEK);

            case ZIP_SOURCE_READ:
            {
                const auto n = in.read (data, (int) juce::jmin (length, (zip_uint64_t) (1 << 30)));
                return n >= 0 ? (zip_int64_t) n : self.fail (ZIP_ER_READ);
            }

            case ZIP_SOURCE_CLOSE:
            case ZIP_SOURCE_FREE:
                return 0;

            case ZIP_SOURCE_STAT:
            {
                auto* stat = ZIP_SOURCE_GET_ARGS (zip_stat_t, data, length, &self.error);

                if (stat == nullptr)
                    return -1;

                zip_stat_init (stat);
                stat->size = (zip_uint64_t) juce::jmax ((juce::int64) 0, in.getTotalLength());
                stat->valid |= ZIP_STAT_SIZE;
                return sizeof (zip_stat_t);
            }

            case ZIP_SOURCE_ERROR:
                return zip_error_to_data (&self.error, data, length);

            case ZIP_SOURCE_SEEK:
            {
                const auto total = (zip_uint64_t) juce::jmax ((juce::int64) 0, in.getTotalLength());
                const auto to = zip_source_seek_compute_offset ((zip_uint64_t) in.getPosition(), total, data, length, &self.error);

                if (to < 0)
                    return -1;

                return in.setPosition (to) ? 0 : self.fail (ZIP_ER_SEEK);
            }

            case ZIP_SOURCE_TELL:
                return (zip_int64_t) in.getPosition();

            case ZIP_SOURCE_SUPPORTS:
                return ZIP_SOURCE_SUPPORTS_SEEKABLE;

            case ZIP_SOURCE_BEGIN_WRITE:
            case ZIP_SOURCE_COMMIT_WRITE:
            case ZIP_SOURCE_ROLLBACK_WRITE:
            case ZIP_SOURCE_WRITE:
            case ZIP_SOURCE_SEEK_WRITE:
            case ZIP_SOURCE_TELL_WRITE:
            case ZIP_SOURCE_REMOVE:
            case ZIP_SOURCE_RESERVED_1:
            case ZIP_SOURCE_BEGIN_WRITE_CLONING:
            case ZIP_SOURCE_ACCEPT_EMPTY:
            case ZIP_SOURCE_GET_FILE_ATTRIBUTES:
            default:
                return self.fail (ZIP_ER_OPNOTSUPP);
        }
    }

    zip_int64_t fail (int code)
    {
        zip_error_set (&error, code, 0);
        return -1;
    }

    /** The raw name of entry `index`, as the archive stores it. */
    const char* getRawName (int index) const
    {
        return zip_get_name (zip, (zip_uint64_t) index, ZIP_FL_ENC_RAW);
    }

    // The central directory is read a record at a time, and a deflated
    // entry in blocks of 8 KB: each read of the file would be a call into
    // the system.
    static constexpr int bufferSize = 65536;
    juce::BufferedInputStream stream;
    zip_error_t error;
    zip_t* zip = nullptr;
};

Archive::Archive (std::unique_ptr<juce::InputStream> source)
{
    jassert (source != nullptr);
    reader = std::make_unique<Reader> (std::move (source));
    if (! reader->open())
    {
        // The same words whatever libzip found wrong: a vendor reads them
        // in the check, next to what the installer then does.
        if (hasEndRecordSignature (reader->stream))
            directoryState = juce::Result::fail ("the central directory does not begin where the end record says, or its records "
                                                 "do not follow one another (bytes in front of the archive, or a damaged archive)");
        else if (beginsWithLocalHeader (reader->stream))
            directoryState = juce::Result::fail ("there is no end record in the archive's last 64 KB (an archive cut short, or other bytes after it)");
        return;
    }

    numEntries = (int) juce::jlimit ((zip_int64_t) 0, (zip_int64_t) std::numeric_limits<int>::max(), zip_get_num_entries (reader->zip, 0));
    directoryState = checkAsAWhole();

    if (directoryState.failed())
        numEntries = 0;
}

juce::Result Archive::checkAsAWhole() const
{
    // Info-ZIP and most other tools read the directory of the last end
    // record; libzip may have taken an earlier one (two archives one after
    // the other). The installer reads only an archive that both see alike.
    std::vector<CentralDirectory::Record> records;
    const auto sameName = [this] (int index, const char* name, int length)
    {
        const auto* raw = reader->getRawName (index);
        return raw != nullptr && (int) std::strlen (raw) == length && std::memcmp (raw, name, (size_t) length) == 0;
    };

    if (! CentralDirectory::read (reader->stream, numEntries, sameName, records))
        return juce::Result::fail ("the last end record in the file describes other entries than the ones the installer reads "
                                   "(another archive appended after this one, or a damaged archive)");

    // Entries that share their bytes: an archive of a few kilobytes that
    // unpacks to gigabytes, which no ZIP tool writes.
    if (int first = 0, second = 0, count = 0; CentralDirectory::findOverlap (records, first, second, count))
        return juce::Result::fail ("the data of \"" + getName (second) + "\" begins inside that of \"" + getName (first) + "\""
                                   + (count > 1 ? " (and " + juce::String (count - 1) + " more entries begin inside another)" : juce::String())
                                   + ": entries that share their bytes, which no ZIP tool writes (a ZIP bomb, or a damaged archive)");

    // The Windows build's libzip decompresses these alone
    // (tools/lib/setup-windows.sh); the Linux build's has more, and is held
    // to the same so that both read the same archives.
    int unreadable = 0;
    juce::String firstUnreadable;

    for (int i = 0; i < numEntries; ++i)
    {
        zip_stat_t stat;

        if (zip_stat_index (reader->zip, (zip_uint64_t) i, 0, &stat) != 0)
            continue;

        juce::String why;

        if ((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) != 0 && stat.encryption_method != ZIP_EM_NONE)
            why = "is encrypted";
        else if ((stat.valid & ZIP_STAT_COMP_METHOD) != 0 && stat.comp_method != ZIP_CM_STORE && stat.comp_method != ZIP_CM_DEFLATE)
            why = "is compressed with " + nameOfMethod (stat.comp_method) + " (method " + juce::String (stat.comp_method) + ")";

        if (why.isNotEmpty() && unreadable++ == 0)
            firstUnreadable = "\"" + getName (i) + "\" " + why;
    }

    if (unreadable > 0)
        return juce::Result::fail ("the entry " + firstUnreadable + (unreadable > 1 ? ", and " + juce::String (unreadable - 1) + " more entries are not stored or deflated" : juce::String())
                                   + "; the installer reads only entries stored or compressed with deflate, without encryption (zip's default): make the archive again with those");

    return juce::Result::ok();
}

Archive::~Archive() = default;

Archive::Entry Archive::getEntry (int index) const
{
    jassert (index >= 0 && index < numEntries);
    Entry entry;

    if (index < 0 || index >= numEntries)
        return entry;

    entry.filename = getName (index);
    entry.uncompressedSize = getRecordedSize (index);
    entry.externalFileAttributes = getAttributes (index);
    entry.isSymbolicLink = isSymbolicLink (index);
    return entry;
}

juce::int64 Archive::getRecordedSize (int index) const
{
    zip_stat_t stat;

    if (index < 0 || index >= numEntries || zip_stat_index (reader->zip, (zip_uint64_t) index, ZIP_FL_ENC_RAW, &stat) != 0)
        return 0;

    return (juce::int64) juce::jmin (stat.size, (zip_uint64_t) largestEntryBytes);
}

juce::uint32 Archive::getAttributes (int index) const
{
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;

    if (index >= 0 && index < numEntries)
        zip_file_get_external_attributes (reader->zip, (zip_uint64_t) index, 0, &system, &attributes);

    return attributes;
}

bool Archive::isSymbolicLink (int index) const
{
    return ((getAttributes (index) >> 28) & 0xf) == 0xa;
}

juce::String Archive::getName (int index) const
{
    jassert (index >= 0 && index < numEntries);
    return index >= 0 && index < numEntries ? decodeName (reader->getRawName (index)) : juce::String();
}

/** findEntry's rule: for each name in upper case, the first entry of that
    name, found by the hash of its upper case. */
struct Archive::NameIndex
{
    HashedIndex index;
    std::vector<int> firstOfName; // per entry
};

const Archive::NameIndex& Archive::getNameIndex() const
{
    // Every entry of a bundle is read by its name: a walk of the entries per
    // name grew with the square of their number (minutes for a library of
    // tens of thousands of presets).
    if (nameIndex == nullptr)
    {
        nameIndex = std::make_unique<NameIndex>();
        nameIndex->index.reserve (numEntries);
        nameIndex->firstOfName.resize ((size_t) numEntries);

        for (int i = 0; i < numEntries; ++i)
        {
            const auto name = getName (i);
            nameIndex->firstOfName[(size_t) i] = nameIndex->index.add (upperCaseHash (name), i, [&] (int other)
                                                                       { return equalIgnoringCase (getName (other), name); });
        }
    }

    return *nameIndex;
}

int Archive::findEntry (const juce::String& name) const
{
    return getNameIndex().index.find (upperCaseHash (name), [&] (int other)
                                      { return equalIgnoringCase (getName (other), name); });
}

bool Archive::contains (const juce::String& prefix) const
{
    for (int i = 0; i < numEntries; ++i)
        if (getName (i).startsWith (prefix))
            return true;

    return false;
}

bool Archive::containsExactly (const juce::String& name) const
{
    // Among the names equal to it ignoring case, which all come at or after
    // the first of them, one with the same case.
    const auto& firstOfName = getFirstOfEachName();
    const auto first = findEntry (name);

    for (int i = juce::jmax (0, first); first >= 0 && i < numEntries; ++i)
        if (firstOfName[(size_t) i] == first && getName (i) == name)
            return true;

    return false;
}

juce::int64 Archive::getEntrySize (const juce::String& name) const
{
    const auto index = findEntry (name);
    return getRecordedSize (index);
}

const std::vector<int>& Archive::getFirstOfEachName() const
{
    return getNameIndex().firstOfName;
}

juce::int64 Archive::getSize (const juce::String& prefix) const
{
    // Each name counts with the entry that findEntry gives for it. The plan
    // asks once for every bundle row: the names are matched up once per
    // archive, not once per question.
    const auto& firstOfName = getFirstOfEachName();
    juce::int64 total = 0;

    for (int i = 0; i < numEntries; ++i)
    {
        if (! getName (i).startsWith (prefix))
            continue;

        const auto first = firstOfName[(size_t) i];

        if (! isSymbolicLink (first))
            total = juce::jmin (total + getRecordedSize (first), largestTotalBytes);
    }

    return total;
}

bool Archive::readBytes (const juce::String& name, juce::MemoryBlock& bytes)
{
    bytes.reset();
    const auto index = findEntry (name);

    if (index < 0)
        return false;

    juce::MemoryOutputStream out (bytes, false);
    streamEntry (index, &out, {});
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
    if (index < 0 || index >= numEntries)
        return juce::Result::fail ("no such entry");

    const auto entry = getEntry (index);
    auto* file = zip_fopen_index (reader->zip, (zip_uint64_t) index, 0);

    if (file == nullptr)
        return juce::Result::fail ("cannot open " + entry.filename);

    // libzip checks the size and the CRC-32 when the entry's end is read:
    // read up to one byte past the recorded size, as a damaged entry can
    // record 4 GB over a few bytes of data, or few bytes over many.
    constexpr int blockSize = 65536;
    juce::HeapBlock<char> block (blockSize);
    const auto expected = juce::jmax ((juce::int64) 0, entry.uncompressedSize);
    juce::int64 bytesRead = 0;
    auto result = juce::Result::ok();

    for (;;)
    {
        const auto n = zip_fread (file, block.get(), (zip_uint64_t) juce::jmin ((juce::int64) blockSize, expected - bytesRead + 1));

        if (n == 0)
            break;

        if (n < 0)
        {
            result = juce::Result::fail ((bytesRead < expected ? "incomplete entry " : "damaged entry ") + entry.filename);
            break;
        }

        if (bytesRead + n > expected)
        {
            result = juce::Result::fail ("incomplete entry " + entry.filename);
            break;
        }

        if (destination != nullptr && ! destination->write (block.get(), (size_t) n))
        {
            result = juce::Result::fail ("cannot write " + entry.filename);
            break;
        }

        bytesRead += n;

        if (onBlock)
            onBlock (bytesRead);
    }

    zip_fclose (file);

    if (result.wasOk() && bytesRead != expected)
        return juce::Result::fail ("incomplete entry " + entry.filename);

    return result;
}

juce::Result Archive::readLinkText (const juce::String& name, juce::String& text)
{
    text = {};
    const auto index = findEntry (name);

    if (index < 0)
        return juce::Result::fail ("no such entry");

    // Refused by its recorded size, which streamEntry then holds the bytes to.
    const auto entry = getEntry (index);

    if (entry.uncompressedSize > maximumLinkTextBytes)
        return juce::Result::fail ("link text too long in " + entry.filename);

    juce::MemoryOutputStream bytes (256);
    auto read = streamEntry (index, &bytes, {});

    if (read.wasOk())
        text = juce::String::createStringFromData (bytes.getData(), (int) bytes.getDataSize());

    return read;
}

juce::String Archive::listEntries() const
{
    // A String grows by what each append needs, copying itself every time:
    // a stream grows by half again.
    juce::MemoryOutputStream text;

    for (int i = 0; i < numEntries; ++i)
        text << getName (i) << "\n";

    return text.toUTF8();
}
} // namespace payload
