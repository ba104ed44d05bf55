#include "payload/PayloadArchive.h"
#include "payload/PayloadPartsInputStream.h"
#include "support/TestSupport.h"

using namespace testing_support;

namespace
{
struct OpenedArchive
{
    explicit OpenedArchive (const juce::String& name, size_t partSize = 1000000)
        : bytes (loadArchive (name)), parts (partsOf (bytes, partSize)), zip (payload::openArchive (parts))
    {
    }

    std::vector<juce::uint32> crcs() const
    {
        PayloadPartsInputStream stream (parts);
        return payload::readRecordedCrcs (stream);
    }

    std::unique_ptr<juce::MemoryInputStream> stream() const
    {
        return std::make_unique<juce::MemoryInputStream> (bytes, false);
    }

    juce::MemoryBlock bytes;
    juce::Array<PayloadPart> parts;
    std::unique_ptr<juce::ZipFile> zip;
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
    withEmpty.insert (3, { data, 0 });
    withEmpty.add ({ data, 0 });
    layouts.push_back (withEmpty);

    struct Read
    {
        juce::int64 position;
        int length;
    };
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
    const auto crcs = a.crcs();

    ASSERT_GT (overFile.getNumEntries(), 10);
    ASSERT_EQ (a.zip->getNumEntries(), overFile.getNumEntries());

    for (int i = 0; i < overFile.getNumEntries(); ++i)
    {
        const auto& name = overFile.getEntry (i)->filename;
        EXPECT_EQ (a.zip->getEntry (i)->filename, name);
        EXPECT_EQ (a.zip->getEntry (i)->uncompressedSize, overFile.getEntry (i)->uncompressedSize) << name;

        juce::MemoryOutputStream fromParts, fromFile;
        EXPECT_TRUE (payload::streamEntry (*a.zip, crcs, i, &fromParts).wasOk()) << name;
        std::unique_ptr<juce::InputStream> s (overFile.createStreamForEntry (i));
        fromFile.writeFromInputStream (*s, -1);
        EXPECT_EQ (fromParts.getMemoryBlock(), fromFile.getMemoryBlock()) << name;
    }
}

TEST (Payload, WholeNameLookupIgnoresCaseAndTakesTheFirstInArchiveOrder)
{
    OpenedArchive a ("lookups");
    EXPECT_EQ (payload::readText (*a.zip, "metaData/version.txt"), "first");
    EXPECT_EQ (payload::readText (*a.zip, "METADATA/VERSION.TXT"), "first");
    EXPECT_EQ (payload::readText (*a.zip, "metadata/Version.Txt"), "first");
    EXPECT_EQ (payload::readText (*a.zip, "metaData/absent.txt"), "");
    EXPECT_EQ (payload::openEntry (*a.zip, "metaData/absent.txt"), nullptr);
}

TEST (Payload, PrefixTestsAreCaseSensitive)
{
    OpenedArchive a ("complete");
    EXPECT_TRUE (payload::contains (*a.zip, "VST 32bit"));
    EXPECT_FALSE (payload::contains (*a.zip, "vst 32bit"));
    EXPECT_FALSE (payload::contains (*a.zip, "ContentLibrary"));
    EXPECT_TRUE (payload::containsExactly (*a.zip, "VST3 64bit/Lumetra.vst3"));
    EXPECT_FALSE (payload::containsExactly (*a.zip, "vst3 64bit/Lumetra.vst3"));
}

TEST (Payload, TextIsDecodedFromUtf16EitherByteOrderAndUtf8WithOrWithoutBom)
{
    OpenedArchive a ("lookups");
    const juce::String expected (juce::CharPointer_UTF8 ("Gr\xc3\xbc\xc3\x9f"
                                                         "e"));

    for (auto* name : { "texts/utf16le.txt", "texts/utf16be.txt", "texts/utf8bom.txt" })
        EXPECT_EQ (payload::readText (*a.zip, name), expected) << name;

    EXPECT_EQ (payload::readText (*a.zip, "texts/utf8.txt"), expected + "\n"); // kept as stored
}

TEST (Payload, SizeCountsDecompressedBytesButNotLinks)
{
    OpenedArchive a ("lookups");
    EXPECT_EQ (payload::getSize (*a.zip, "VST 32bit"), 1000);
    EXPECT_EQ (payload::getSize (*a.zip, "nothing"), 0);
    // A name stored twice in different case counts with the entry that is
    // read for it, the first ("first", 5 bytes), under either prefix.
    EXPECT_EQ (payload::getSize (*a.zip, "metaData"), 5);
    EXPECT_EQ (payload::getSize (*a.zip, "METADATA"), 5);
}

TEST (Payload, SomethingThatIsNoZipBehavesAsAnEmptyArchive)
{
    OpenedArchive a ("not-a-zip");
    EXPECT_EQ (a.zip->getNumEntries(), 0);
    EXPECT_FALSE (payload::contains (*a.zip, ""));
    EXPECT_EQ (payload::readText (*a.zip, "metaData/productName.txt"), "");
    EXPECT_TRUE (a.crcs().empty());
}

TEST (Payload, EntriesStreamInBlocksAndDamagedOnesNeverPassAsWhole)
{
    OpenedArchive damaged ("damaged");
    OpenedArchive shortEntry ("damaged-vst3");

    auto read = [] (OpenedArchive& a, const juce::String& name, juce::MemoryOutputStream* out, juce::int64* last)
    {
        auto crcs = a.crcs();
        auto index = payload::findEntry (*a.zip, name);
        EXPECT_GE (index, 0);
        EXPECT_EQ (crcs.size(), (size_t) a.zip->getNumEntries());
        return payload::streamEntry (*a.zip, crcs, index, out, [last] (juce::int64 bytes)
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

    EXPECT_TRUE (payload::streamEntry (*damaged.zip, damaged.crcs(), 0, nullptr).wasOk());
    EXPECT_TRUE (payload::streamEntry (*damaged.zip, damaged.crcs(), damaged.zip->getNumEntries(), nullptr).failed());
}

TEST (Payload, TheDirectoryIsReadAsTheReaderReadsItOrNotAtAll)
{
    // Offset 4 bytes too high: the reader takes it back, and so must the
    // read of the CRCs, or no entry would ever read whole.
    OpenedArchive shifted ("directory-offset-4-high");
    const auto crcs = shifted.crcs();
    ASSERT_EQ (shifted.zip->getNumEntries(), 19);
    ASSERT_EQ (crcs.size(), (size_t) shifted.zip->getNumEntries());

    for (int i = 0; i < shifted.zip->getNumEntries(); ++i)
        EXPECT_TRUE (payload::streamEntry (*shifted.zip, crcs, i, nullptr).wasOk()) << shifted.zip->getEntry (i)->filename;

    // Bytes in front: the reader would take garbage for records.
    OpenedArchive stub ("stub-in-front");
    EXPECT_EQ (stub.zip->getNumEntries(), 0);

    auto state = juce::Result::ok();
    EXPECT_EQ (payload::openArchive (stub.stream(), state)->getNumEntries(), 0);
    EXPECT_TRUE (state.failed());
    EXPECT_TRUE (payload::openArchive (shifted.stream(), state)->getNumEntries() == 19 && state.wasOk());
}
