/*
 * Checks that an archive cut into memory parts reads like the same archive in one piece, first
 * through PayloadPartsInputStream alone and then through payload::Archive on top of it.
 * OpenedArchive loads a named test archive, cuts it and opens it; the tests then look entries up,
 * decode text, add up sizes and stream contents. Damaged entries and directories must come back as
 * failures with a message or as an empty archive, not as shortened data.
 */
#include "payload/Archive.h"
#include "payload/PayloadPartsInputStream.h"
#include "support/TestFiles.h"

using namespace testing_support;

namespace
{
// The parts are cut from `bytes` and the archive is opened on the parts, so the members must stay
// in this order: they are built from top to bottom and destroyed in reverse.
struct OpenedArchive
{
    explicit OpenedArchive (const juce::String& name, size_t partSize = 1000000)
        : bytes (loadArchive (name)), parts (partsOf (bytes, partSize)), archive (parts)
    {
    }

    std::unique_ptr<juce::MemoryInputStream> stream() const
    {
        // false makes the stream refer to `bytes` without copying them, so it must not outlive
        // this object.
        return std::make_unique<juce::MemoryInputStream> (bytes, false);
    }

    juce::MemoryBlock bytes;
    juce::Array<PayloadPart> parts;
    payload::Archive archive;
};
} // namespace

TEST (Payload, ThePartsReadAndSeekAsTheArchiveInOneRun)
{
    const auto bytes = loadArchive ("complete");
    const auto total = (juce::int64) bytes.getSize();
    const auto* data = static_cast<const char*> (bytes.getData());

    // Part sizes that are odd, one byte, larger than the archive, and a
    // layout with empty parts at the start, inside and at the end.
    std::vector<juce::Array<PayloadPart>> layouts;

    for (size_t partSize : { (size_t) 1, (size_t) 7, (size_t) 4093, (size_t) 1000000 })
        layouts.push_back (partsOf (bytes, partSize));

    auto withEmpty = partsOf (bytes, 1000);
    withEmpty.insert (0, { data, 0 });
    // The first insert has moved the others up by one, so index 3 comes after two full parts: this
    // empty part sits at offset 2000, where a read has to step over it.
    withEmpty.insert (3, { data, 0 });
    withEmpty.add ({ data, 0 });
    layouts.push_back (withEmpty);

    struct Read
    {
        juce::int64 position;
        int length;
    };
    // With parts of 1000 bytes, 995 + 10 crosses a boundary and 999 + 1 ends on one; 4090 + 8192
    // does the crossing for parts of 4093. The others test the ends: total - 5 yields only 5 of
    // 100 bytes, positions past the end yield none, and -3 is moved to 0 and yields 4.
    const Read reads[] = { { 0, 10 }, { 6, 3 }, { 995, 10 }, { 999, 1 }, { 4090, 8192 }, { total - 5, 100 }, { total, 10 }, { total + 10, 5 }, { -3, 4 }, { 1, (int) total } };

    for (size_t l = 0; l < layouts.size(); ++l)
    {
        PayloadPartsInputStream stream (layouts[l]);
        ASSERT_EQ (stream.getTotalLength(), total);

        for (const auto& r : reads)
        {
            const auto start = juce::jlimit ((juce::int64) 0, total, r.position);
            const auto expected = (int) juce::jmin ((juce::int64) r.length, total - start);
            juce::HeapBlock<char> buffer ((size_t) r.length + 1);

            EXPECT_TRUE (stream.setPosition (r.position));
            EXPECT_EQ (stream.getPosition(), start);
            ASSERT_EQ (stream.read (buffer.get(), r.length), expected) << "layout " << l << " at " << r.position;
            EXPECT_EQ (0, std::memcmp (buffer.get(), data + start, (size_t) expected)) << "layout " << l << " at " << r.position;
            EXPECT_EQ (stream.getPosition(), start + expected);
            EXPECT_EQ (stream.isExhausted(), start + expected == total);
        }

        // Sequential reads in steps that straddle every part boundary.
        juce::MemoryOutputStream whole;
        // The last read in the table ended at the end of the stream, so without this nothing would
        // be left to copy.
        stream.setPosition (0);
        EXPECT_EQ (whole.writeFromInputStream (stream, -1), total);
        EXPECT_EQ (whole.getMemoryBlock(), bytes) << "layout " << l;
    }

    PayloadPartsInputStream empty ({});
    char c = 0;
    EXPECT_EQ (empty.getTotalLength(), 0);
    EXPECT_TRUE (empty.isExhausted());
    EXPECT_EQ (empty.read (&c, 1), 0);
}

TEST (Payload, TheReaderOverThePartsFindsWhatItFindsOverTheFile)
{
    OpenedArchive a ("links", 1000);
    juce::ZipFile overFile (juce::File (KESTRUNE_TEST_ARCHIVES).getChildFile ("links.zip"));

    // Two archives that both failed to open would agree on 0 entries, so a minimum is asked for
    // first.
    ASSERT_GT (overFile.getNumEntries(), 10);
    ASSERT_EQ (a.archive.getNumEntries(), overFile.getNumEntries());

    for (int i = 0; i < overFile.getNumEntries(); ++i)
    {
        const auto& name = overFile.getEntry (i)->filename;
        EXPECT_EQ (a.archive.getEntry (i)->filename, name);
        EXPECT_EQ (a.archive.getEntry (i)->uncompressedSize, overFile.getEntry (i)->uncompressedSize) << name;

        juce::MemoryOutputStream fromParts, fromFile;
        // The parts are read by name and the file by index. These match only while no name in
        // links.zip occurs twice, since a name leads to its first entry.
        EXPECT_TRUE (a.archive.streamEntry (name, &fromParts).wasOk()) << name;
        std::unique_ptr<juce::InputStream> s (overFile.createStreamForEntry (i));
        fromFile.writeFromInputStream (*s, -1);
        EXPECT_EQ (fromParts.getMemoryBlock(), fromFile.getMemoryBlock()) << name;
    }
}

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
        // Makes sure the name is found, so that a failure reported below comes from reading the
        // entry.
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
    // The last value the callback gets is the entry's full size: 7 characters times 200.
    EXPECT_EQ (last, 1400);

    EXPECT_EQ (read (damaged, "AAX/Lumetra.aaxplugin/Contents/bad-crc.bin", nullptr, nullptr).getErrorMessage(), "damaged entry AAX/Lumetra.aaxplugin/Contents/bad-crc.bin");
    EXPECT_EQ (read (shortEntry, "VST3 64bit/Lumetra.vst3", nullptr, nullptr).getErrorMessage(), "incomplete entry VST3 64bit/Lumetra.vst3");

    // Damage is reported per entry: another one in the same archive still reads whole.
    EXPECT_TRUE (damaged.archive.streamEntry (damaged.archive.getEntry (0)->filename, nullptr).wasOk());
    EXPECT_EQ (damaged.archive.streamEntry ("absent", nullptr).getErrorMessage(), "no such entry");
}

TEST (Payload, TheDirectoryIsReadAsTheReaderReadsItOrNotAtAll)
{
    // Offset 4 bytes too high: the reader takes it back, and so must the
    // read of the CRCs, or no entry would ever read whole.
    OpenedArchive shifted ("directory-offset-4-high");
    ASSERT_EQ (shifted.archive.getNumEntries(), 19);

    for (int i = 0; i < shifted.archive.getNumEntries(); ++i)
        EXPECT_TRUE (shifted.archive.streamEntry (shifted.archive.getEntry (i)->filename, nullptr).wasOk()) << shifted.archive.getEntry (i)->filename;

    // Bytes in front: the reader would take garbage for records.
    OpenedArchive stub ("stub-in-front");
    EXPECT_EQ (stub.archive.getNumEntries(), 0);
    EXPECT_TRUE (stub.archive.getDirectoryState().failed());

    // The same bytes opened through a stream instead of parts must give the same verdicts. Both
    // streams refer to memory held by `stub` and `shifted`, which were declared earlier and so
    // outlive these archives.
    const payload::Archive overStub (stub.stream()), overShifted (shifted.stream());
    EXPECT_TRUE (overStub.getNumEntries() == 0 && overStub.getDirectoryState().failed());
    EXPECT_TRUE (overShifted.getNumEntries() == 19 && overShifted.getDirectoryState().wasOk());
}
