#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <vector>

namespace payload
{
/** The opened product archive: libzip's reader over a seekable stream, and
    the one rule by which a name reads an entry (findEntry). Everything that
    reads the archive, the installer and the vendor's check alike, reads it
    through this object. Prefix tests are case-sensitive.

    The stream is read in blocks where it lies, with 64-bit positions: only
    the directory (a name and a few sizes per entry) is held. ZIP64 records
    are read, so an archive may hold more than 65,535 entries and entries
    beyond 4 GB. An archive that cannot be read as a whole has no entries:
    one whose directory cannot be read, whose last end record describes
    other entries than libzip reads, whose entries share their bytes, or
    that holds an entry the reader does not decompress; getDirectoryState
    says why when it looks like an archive at all. Not thread-safe.
*/
class Archive
{
public:
    /** What the central directory records for one entry. */
    struct Entry
    {
        juce::String filename; // UTF-8, else read as Windows-1252
        juce::int64 uncompressedSize = 0;
        juce::uint32 externalFileAttributes = 0;
        bool isSymbolicLink = false; // by the Unix file type in the attributes, whoever wrote it
    };

    /** Over `source`, which must be seekable and is owned from then on. */
    explicit Archive (std::unique_ptr<juce::InputStream> source);

    ~Archive();

    /** Why an archive with an end record, or that begins as one, has no
        entries; ok otherwise. */
    const juce::Result& getDirectoryState() const { return directoryState; }

    /** Is there anything to install from: a sound directory with entries?
        The installer reads nothing else. */
    bool isReadable() const { return directoryState.wasOk() && numEntries > 0; }

    int getNumEntries() const { return numEntries; }

    /** Entry `index` (0 to getNumEntries() - 1) in archive order. */
    Entry getEntry (int index) const;

    /** Parts of what getEntry gives for entry `index`, each read alone: a
        walk of a library's entries reads their names once. */
    juce::String getName (int index) const;
    juce::int64 getRecordedSize (int index) const;
    bool isSymbolicLink (int index) const;

    /** The entry that `name` reads: the first whose name equals it ignoring
        case, or -1. */
    int findEntry (const juce::String& name) const;

    /** Does any entry name start with `prefix`? */
    bool contains (const juce::String& prefix) const;

    /** Does an entry have exactly this name (letter case too)? */
    bool containsExactly (const juce::String& name) const;

    /** The decompressed bytes that the central directory records for the
        entry `name` reads; 0 when there is none. */
    juce::int64 getEntrySize (const juce::String& name) const;

    /** Decompressed bytes of all entries under `prefix`, as the central
        directory records them; links and folders add nothing. No entry is
        read: every write checks its bytes against the same record (see
        streamEntry), so an archive that gives them otherwise is not written. */
    juce::int64 getSize (const juce::String& prefix) const;

    /** The bytes of the entry `name` reads, read in blocks (an entry can
        record 4 GB over a few bytes, more than a 32-bit process can
        allocate at once); false when there is no such entry. */
    bool readBytes (const juce::String& name, juce::MemoryBlock& bytes);

    /** The entry as text (UTF-16 with either BOM, else UTF-8); empty when absent. */
    juce::String readText (const juce::String& name);

    /** Decompresses the entry `name` reads in blocks, writing them to
        `destination` when there is one and calling `onBlock` with the bytes
        so far after each block; fails unless as many bytes as the archive
        records arrived and their CRC-32 matches the recorded one. Holds one
        block at a time. */
    juce::Result streamEntry (const juce::String& name, juce::OutputStream* destination, const std::function<void (juce::int64)>& onBlock = {});

    /** The longest link text that a stored link may have. */
    static constexpr int maximumLinkTextBytes = 4096;

    /** The text of the stored link `name` reads, checked as streamEntry
        checks, and decoded as entry names are (UTF-8, else Windows-1252);
        fails for a text longer than maximumLinkTextBytes, which is read no
        further. */
    juce::Result readLinkText (const juce::String& name, juce::String& text);

    /** "name\n" for every entry, in archive order. */
    juce::String listEntries() const;

private:
    /** What makes an archive that libzip opened unreadable as a whole. */
    juce::Result checkAsAWhole() const;

    juce::uint32 getAttributes (int index) const;
    juce::Result streamEntry (int index, juce::OutputStream* destination, const std::function<void (juce::int64)>& onBlock);

    /** For each entry, the first entry of its name in any case: the one
        findEntry gives for that name. Found on the first call, once. */
    const std::vector<int>& getFirstOfEachName() const;

    struct Reader;
    std::unique_ptr<Reader> reader;
    int numEntries = 0;
    juce::Result directoryState = juce::Result::ok();

    struct NameIndex;
    const NameIndex& getNameIndex() const;
    mutable std::unique_ptr<NameIndex> nameIndex; // findEntry's, made on its first call
    mutable std::vector<int> firstOfEachName; // getFirstOfEachName's, once found

    JUCE_DECLARE_NON_COPYABLE (Archive)
};
} // namespace payload
