#include "payload/AppendedArchive.h"
#include "payload/Archive.h"
#include "support/TestFiles.h"

using namespace testing_support;

namespace
{
struct OpenedArchive
{
    explicit OpenedArchive (const juce::String& name)
        : bytes (loadArchive (name)), archive (streamOf (bytes))
    {
    }

    juce::MemoryBlock bytes;
    payload::Archive archive;
};
} // namespace

TEST (Payload, WholeNameLookupIgnoresCaseAndTakesTheFirstInArchiveOrder)
{
    OpenedArchive a ("lookups");
    EXPECT_EQ (a.archive.readText ("metaData/version.txt"), "first");
    EXPECT_EQ (a.archive.readText ("METADATA/VERSION.TXT"), "first");
    EXPECT_EQ (a.archive.readText ("metadata/Version.Txt"), "first");
    EXPECT_EQ (a.archive.readText ("metaData/absent.txt"), "");

    juce::MemoryBlock bytes;
    EXPECT_FALSE (a.archive.readBytes ("metaData/absent.txt", bytes));

    // Every read by name takes the same entry: the size and the CRC-32
    // checks too.
    EXPECT_EQ (a.archive.getEntrySize ("METADATA/VERSION.TXT"), 5);
    juce::MemoryOutputStream streamed;
    EXPECT_TRUE (a.archive.streamEntry ("metadata/Version.Txt", &streamed).wasOk());
    EXPECT_EQ (streamed.toString(), "first");
}

TEST (Payload, PrefixTestsAreCaseSensitive)
{
    OpenedArchive a ("complete");
    // Unlike reads by name, both tests respect case: contains looks for a name that begins with
    // the text, containsExactly for one that equals it.
    EXPECT_TRUE (a.archive.contains ("VST 32bit"));
    EXPECT_FALSE (a.archive.contains ("vst 32bit"));
    EXPECT_FALSE (a.archive.contains ("ContentLibrary"));
    EXPECT_TRUE (a.archive.containsExactly ("VST3 64bit/Lumetra.vst3"));
    EXPECT_FALSE (a.archive.containsExactly ("vst3 64bit/Lumetra.vst3"));
}

TEST (Payload, TextIsDecodedFromUtf16EitherByteOrderAndUtf8WithOrWithoutBom)
{
    OpenedArchive a ("lookups");
    // The literal is split because a hex escape takes in every hex digit that follows: joined, the
    // "e" would become part of \x9f.
    const juce::String expected (juce::CharPointer_UTF8 ("Gr\xc3\xbc\xc3\x9f"
                                                         "e"));

    for (auto* name : { "texts/utf16le.txt", "texts/utf16be.txt", "texts/utf8bom.txt" })
        EXPECT_EQ (a.archive.readText (name), expected) << name;

    EXPECT_EQ (a.archive.readText ("texts/utf8.txt"), expected + "\n"); // kept as stored
}

TEST (Payload, SizeCountsDecompressedBytesButNotLinks)
{
    OpenedArchive a ("lookups");
    EXPECT_EQ (a.archive.getSize ("VST 32bit"), 1000);
    EXPECT_EQ (a.archive.getSize ("nothing"), 0);
    // A name stored twice in different case counts with the entry that is
    // read for it, the first ("first", 5 bytes), under either prefix.
    EXPECT_EQ (a.archive.getSize ("metaData"), 5);
    EXPECT_EQ (a.archive.getSize ("METADATA"), 5);
}

TEST (Payload, SomethingThatIsNoZipBehavesAsAnEmptyArchive)
{
    OpenedArchive a ("not-a-zip");
    EXPECT_EQ (a.archive.getNumEntries(), 0);
    // An empty prefix fits any name, so false here shows that there is no entry at all.
    EXPECT_FALSE (a.archive.contains (""));
    EXPECT_EQ (a.archive.readText ("metaData/productName.txt"), "");
    EXPECT_TRUE (a.archive.streamEntry ("metaData/productName.txt", nullptr).failed());
}

TEST (Payload, EntriesStreamInBlocksAndDamagedOnesNeverPassAsWhole)
{
    OpenedArchive damaged ("damaged");
    OpenedArchive shortEntry ("damaged-vst3");

    auto read = [] (OpenedArchive& a, const juce::String& name, juce::MemoryOutputStream* out, juce::int64* last)
    {
        EXPECT_GE (a.archive.findEntry (name), 0);
        return a.archive.streamEntry (name, out, [last] (juce::int64 bytes)
                                      {
                                          if (last != nullptr)
                                              *last = bytes; });
    };

    juce::MemoryOutputStream content;
    juce::int64 last = -1;
    EXPECT_TRUE (read (damaged, "VST3 64bit/Lumetra.vst3", &content, &last).wasOk());
    EXPECT_EQ (content.toString(), juce::String::repeatedString ("vst3-64", 200));
    EXPECT_EQ (last, 1400);

    EXPECT_EQ (read (damaged, "AAX/Lumetra.aaxplugin/Contents/bad-crc.bin", nullptr, nullptr).getErrorMessage(), "damaged entry AAX/Lumetra.aaxplugin/Contents/bad-crc.bin");
    EXPECT_EQ (read (shortEntry, "VST3 64bit/Lumetra.vst3", nullptr, nullptr).getErrorMessage(), "incomplete entry VST3 64bit/Lumetra.vst3");

    EXPECT_TRUE (damaged.archive.streamEntry (damaged.archive.getName (0), nullptr).wasOk());
    EXPECT_EQ (damaged.archive.streamEntry ("absent", nullptr).getErrorMessage(), "no such entry");
}

TEST (Payload, DirectoriesAreReadWholeOrNotAtAll)
{
    struct Case
    {
        const char* archive;
        int entries;
        bool failed;
    };

    const Case cases[] = {
        // ZIP64 end records and extra fields on every entry.
        { "zip64-everywhere", 19, false },
        // More entries than a 16-bit count holds: ZIP64 end records
        // (zipfile), and the count kept modulo 65,536 without them, as
        // Info-ZIP writes it (here exactly 0).
        { "check-many-entries", 70019, false },
        { "check-65536-entries", 65536, false },
        // Bytes in front without the offsets moved, or an offset 4 bytes off:
        // whatever lies at the stated offset would be taken for records.
        { "stub-in-front", 0, true },
        { "directory-offset-4-high", 0, true },
        { "not-a-zip", 0, false },
        // No end record in the last 64 KB of what begins as an archive.
        { "damaged-cut-short", 0, true },
        { "damaged-garbage-after", 0, true },
        // libzip reads the first of two archives, other tools the second.
        { "damaged-two-archives", 0, true },
        // Entries whose bytes begin inside another entry's.
        { "damaged-overlapping", 0, true },
        // An entry the reader does not decompress, whatever the host's
        // libzip could: the Windows build's reads stored and deflated
        // entries without encryption alone.
        { "damaged-bzip2-entry", 0, true },
        { "damaged-encrypted-entry", 0, true },
        // Names not in UTF-8, which libzip gives as stored.
        { "names-not-utf8", 22, false },
    };

    for (const auto& c : cases)
    {
        OpenedArchive a (c.archive);
        ASSERT_EQ (a.archive.getNumEntries(), c.entries) << c.archive;
        EXPECT_EQ (a.archive.getDirectoryState().failed(), c.failed) << c.archive;
        EXPECT_EQ (a.archive.isReadable(), c.entries > 0) << c.archive;

        for (int i = 0; i < a.archive.getNumEntries(); ++i)
            ASSERT_TRUE (a.archive.streamEntry (a.archive.getName (i), nullptr).wasOk()) << c.archive << " " << a.archive.getName (i);

        if (c.entries > 0)
        {
            EXPECT_EQ (a.archive.readText ("metaData/productName.txt"), "Lumetra") << c.archive;
        }
    }

    // The ZIP64 fields give what the plain ones give for the same entries.
    OpenedArchive zip64 ("zip64-everywhere"), plain ("complete");
    ASSERT_EQ (zip64.archive.listEntries(), plain.archive.listEntries());

    for (int i = 0; i < plain.archive.getNumEntries(); ++i)
    {
        const auto name = plain.archive.getName (i);
        juce::MemoryBlock a, b;
        EXPECT_TRUE (zip64.archive.readBytes (name, a) && plain.archive.readBytes (name, b) && a == b) << name;
        EXPECT_EQ (zip64.archive.getEntrySize (name), plain.archive.getEntrySize (name)) << name;
    }
}

namespace
{
void put (juce::MemoryBlock& block, size_t at, juce::uint32 value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        block[at + (size_t) i] = (char) ((value >> (8 * i)) & 0xff);
}

/** The headers of a PE32 file with one section of 512 bytes at 512, then
    `appended`, then a certificate table of `certificateBytes` that the
    headers place at `certificateAt` (-1: where it lies). */
juce::MemoryBlock makeExecutable (const juce::MemoryBlock& appended, juce::uint32 certificateBytes, juce::int64 certificateAt = -1)
{
    juce::MemoryBlock pe (1024, true);
    std::memcpy (pe.getData(), "MZ", 2);
    put (pe, 0x3c, 0x40, 4);
    std::memcpy (pe.begin() + 0x40, "PE\0\0", 4);
    put (pe, 0x46, 1, 2); // sections
    put (pe, 0x54, 224, 2); // optional header size
    put (pe, 0x58, 0x10b, 2);
    put (pe, 0x58 + 92, 16, 4); // data directories
    put (pe, 0x138 + 16, 512, 4); // the section's raw size and place
    put (pe, 0x138 + 20, 512, 4);
    pe.append (appended.getData(), appended.getSize());

    if (certificateBytes > 0)
    {
        put (pe, 0x58 + 96 + 4 * 8, (juce::uint32) (certificateAt >= 0 ? certificateAt : (juce::int64) pe.getSize()), 4);
        put (pe, 0x58 + 96 + 4 * 8 + 4, certificateBytes, 4);
        juce::MemoryBlock certificate (certificateBytes, true);
        pe.append (certificate.getData(), certificate.getSize());
    }

    return pe;
}

juce::Range<juce::int64> findIn (const juce::MemoryBlock& executable)
{
    juce::MemoryInputStream in (executable, false);
    return payload::AppendedArchive::find (in);
}
} // namespace

TEST (Payload, TheArchiveIsFoundAfterTheProgramAndBeforeItsSignature)
{
    const auto archive = loadArchive ("complete");
    const auto size = (juce::int64) archive.getSize();
    auto truncated = makeExecutable (archive, 0);
    truncated.setSize (0x140);

    const std::pair<juce::MemoryBlock, juce::Range<juce::int64>> cases[] = {
        { makeExecutable (archive, 0), { 1024, 1024 + size } },
        { makeExecutable (archive, 2000), { 1024, 1024 + size } },
        // A table before the program's end, or past the file's: no archive.
        { makeExecutable (archive, 2000, 600), {} },
        { makeExecutable (archive, 2000, 1024 + size + 1), {} },
        { truncated, {} },
        { archive, {} },
    };

    for (size_t i = 0; i < std::size (cases); ++i)
        EXPECT_EQ (findIn (cases[i].first).getLength(), cases[i].second.getLength()) << i;

    // Read through the range: the archive as it was.
    TempFolder temp;
    const auto exe = temp / "Setup.exe";
    ASSERT_TRUE (exe.replaceWithData (cases[1].first.getData(), cases[1].first.getSize()));
    payload::Archive appended (payload::AppendedArchive::open (exe));
    EXPECT_EQ (appended.listEntries(), payload::Archive (streamOf (archive)).listEntries());
    EXPECT_TRUE (appended.streamEntry ("VST3 64bit/Lumetra.vst3", nullptr).wasOk());
}

TEST (Payload, ALinuxProgramCarriesItsArchiveAfterItsSections)
{
    // This test program: nothing after its sections, then an archive.
    TempFolder temp;
    const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile);
    const auto copy = temp / "program";
    ASSERT_TRUE (self.copyFileTo (copy));

    EXPECT_EQ (payload::Archive (payload::AppendedArchive::open (copy)).getNumEntries(), 0);

    const auto archive = loadArchive ("complete");
    juce::FileOutputStream (copy).write (archive.getData(), archive.getSize());
    juce::FileInputStream in (copy);
    EXPECT_EQ (payload::AppendedArchive::find (in), juce::Range<juce::int64> (self.getSize(), self.getSize() + (juce::int64) archive.getSize()));
    EXPECT_EQ (payload::Archive (payload::AppendedArchive::open (copy)).readText ("metaData/productName.txt"), "Lumetra");
}

TEST (Payload, RecordedSizesOfAnyMagnitudeAddUpAndReadShort)
{
    // ZIP64 fields of two bundle entries record 2^63 - 1 bytes each: the
    // plan's sum overflowed, and the read past its last byte.
    OpenedArchive a ("zip64-huge-sizes");
    const auto aax = juce::String ("AAX/Lumetra.aaxplugin/");
    const auto recorded = a.archive.getEntrySize (aax + "desktop.ini");
    EXPECT_GE (recorded, (juce::int64) 1 << 40);
    EXPECT_GT (a.archive.getSize (aax), recorded);
    EXPECT_EQ (a.archive.streamEntry (aax + "desktop.ini", nullptr).getErrorMessage(), "incomplete entry " + aax + "desktop.ini");
}
