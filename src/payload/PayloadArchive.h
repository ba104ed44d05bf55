#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <vector>

/** One stored piece of the product archive, as the build laid it into the
    executable's read-only data. */
struct PayloadPart
{
    const void* data;
    size_t size;
};

/** The parts that the build embedded in this executable, in order. */
juce::Array<PayloadPart> getEmbeddedPayloadParts();

/** Lookups on the opened product archive. Prefix tests are case-sensitive;
    finding one entry by its full name ignores case and takes the first in
    archive order.
*/
namespace payload
{
/** A ZIP reader over `source`, which must be seekable and is owned by the
    reader from then on. An unreadable archive gives an empty entry list, and
    so does an archive that juce::ZipFile and readRecordedCrcs would not read
    alike (see checkDirectory): `directoryState` then says why.
    `recordedCrcs`, when given, receives readRecordedCrcs of an archive that
    opened, from the same one read of the central directory (empty
    otherwise). */
std::unique_ptr<juce::ZipFile> openArchive (std::unique_ptr<juce::InputStream> source, juce::Result& directoryState, std::vector<juce::uint32>* recordedCrcs = nullptr);

/** The same over the stored parts, read where they lie. */
std::unique_ptr<juce::ZipFile> openArchive (const juce::Array<PayloadPart>& parts, std::vector<juce::uint32>* recordedCrcs = nullptr);

/** The first entry whose name equals `name` ignoring case, or -1. */
int findEntry (const juce::ZipFile& zip, const juce::String& name);

/** A stream over that entry, owned by the caller; nullptr when absent. */
std::unique_ptr<juce::InputStream> openEntry (juce::ZipFile& zip, const juce::String& name);

/** Reads `source` to its end, or as far as its length says, through a small
    buffer, writing the bytes to `destination` when there is one; returns how
    many were read. JUCE's own ways of reading a whole stream allocate its
    stated length up front, and an entry can state 4 GB over a few bytes of
    data: more than a 32-bit process can allocate. */
juce::int64 readStream (juce::InputStream& source, juce::OutputStream* destination);

/** The entry as text (UTF-16 with either BOM, else UTF-8); empty when absent. */
juce::String readText (juce::ZipFile& zip, const juce::String& name);

/** Does any entry name start with `prefix` (case-sensitive)? */
bool contains (const juce::ZipFile& zip, const juce::String& prefix);

/** Does an entry have exactly this name (case-sensitive)? */
bool containsExactly (const juce::ZipFile& zip, const juce::String& name);

/** Decompressed bytes of all entries under `prefix`, as the central
    directory records them; links and folders add nothing. No entry is
    read: every write checks its bytes against the same record (see
    streamEntry), so an archive that gives them otherwise is not written. */
juce::int64 getSize (const juce::ZipFile& zip, const juce::String& prefix);

/** The decompressed bytes that the central directory records for entry
    `index`; 0 for no such entry. */
juce::int64 getSize (const juce::ZipFile& zip, int index);

/** The CRC-32 of every entry as the central directory records it, in the
    reader's entry order, read from the seekable `archive`. */
std::vector<juce::uint32> readRecordedCrcs (juce::InputStream& archive);

/** Fails unless readRecordedCrcs finds a record, with its signature, for
    each of `zip`'s entries in the same `archive`, with the same name, size
    and attributes: then every entry has its CRC-32. It does not, for one,
    when bytes were put in front of the archive without moving its offsets:
    the reader then takes whatever lies at the stated offset for records. */
juce::Result checkDirectory (const juce::ZipFile& zip, juce::InputStream& archive);

/** Decompresses entry `index` in blocks, writing them to `destination` when
    there is one and calling `onBlock` with the bytes so far after each
    block; fails unless as many bytes as the archive records arrived and
    their CRC-32 matches recordedCrcs[index]. Holds one block at a time. */
juce::Result streamEntry (juce::ZipFile& zip, const std::vector<juce::uint32>& recordedCrcs, int index, juce::OutputStream* destination, const std::function<void (juce::int64)>& onBlock = {});

/** The longest link text that a stored link may have. */
constexpr int maximumLinkTextBytes = 4096;

/** The text of the stored link `index`, checked as streamEntry checks, and
    decoded as entry names are (UTF-8, else Windows-1252); fails for a text
    longer than maximumLinkTextBytes, which is read no further. */
juce::Result readLinkText (juce::ZipFile& zip, const std::vector<juce::uint32>& recordedCrcs, int index, juce::String& text);

/** How many records the central directory holds, counted by walking them
    from where the end record says it starts until a record's signature is
    missing. More than juce::ZipFile's entries when the end record's count
    field (16 bits, no ZIP64) cannot hold them all. */
int countDirectoryRecords (juce::InputStream& archive);

/** "name\n" for every entry, in archive order. */
juce::String listEntries (const juce::ZipFile& zip);
} // namespace payload
