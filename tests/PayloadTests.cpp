#include "payload/PayloadArchive.h"
#include "support/TestSupport.h"

using namespace testing_support;

namespace
{
struct OpenedArchive
{
    explicit OpenedArchive (const juce::String& name, size_t partSize = 1000000)
        : bytes (loadArchive (name))
    {
        payload::joinParts (data, partsOf (bytes, partSize));
        zip = payload::openArchive (data);
    }

    juce::MemoryBlock bytes;
    juce::MemoryOutputStream data { 0 };
    std::unique_ptr<juce::ZipFile> zip;
};
} // namespace

TEST (Payload, JoiningPartsGivesTheArchiveByteForByte)
{
    for (size_t partSize : { (size_t) 1, (size_t) 1000, (size_t) 1000000 })
    {
        OpenedArchive a ("complete", partSize);
        ASSERT_EQ (a.data.getDataSize(), a.bytes.getSize());
        EXPECT_EQ (0, std::memcmp (a.data.getData(), a.bytes.getData(), a.bytes.getSize()));
        EXPECT_EQ (payload::readText (*a.zip, "metaData/productName.txt"), "Lumetra");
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
}

TEST (Payload, SomethingThatIsNoZipBehavesAsAnEmptyArchive)
{
    OpenedArchive a ("not-a-zip");
    EXPECT_EQ (a.zip->getNumEntries(), 0);
    EXPECT_FALSE (payload::contains (*a.zip, ""));
    EXPECT_EQ (payload::readText (*a.zip, "metaData/productName.txt"), "");
    EXPECT_TRUE (payload::readRecordedCrcs (a.data.getData(), a.data.getDataSize()).empty());
}

TEST (Payload, DamagedEntriesAreNeverReadAsWhole)
{
    OpenedArchive damaged ("damaged");
    OpenedArchive shortEntry ("damaged-vst3");

    auto read = [] (OpenedArchive& a, const juce::String& name)
    {
        auto crcs = payload::readRecordedCrcs (a.data.getData(), a.data.getDataSize());
        auto index = payload::findEntry (*a.zip, name);
        EXPECT_GE (index, 0);
        EXPECT_EQ (crcs.size(), (size_t) a.zip->getNumEntries());
        juce::MemoryBlock block;
        return payload::readWholeEntry (*a.zip, index, crcs[(size_t) index], block);
    };

    EXPECT_TRUE (read (damaged, "VST3 64bit/Lumetra.vst3").wasOk());
    EXPECT_TRUE (read (damaged, "AAX/Lumetra.aaxplugin/Contents/bad-crc.bin").failed());
    EXPECT_TRUE (read (shortEntry, "VST3 64bit/Lumetra.vst3").failed());
}

TEST (Payload, TheDirectoryIsReadAsTheReaderReadsItOrNotAtAll)
{
    // Offset 4 bytes too high: the reader takes it back, and so must the
    // read of the CRCs, or no entry would ever read whole.
    OpenedArchive shifted ("directory-offset-4-high");
    const auto crcs = payload::readRecordedCrcs (shifted.data.getData(), shifted.data.getDataSize());
    ASSERT_EQ (shifted.zip->getNumEntries(), 19);
    ASSERT_EQ (crcs.size(), (size_t) shifted.zip->getNumEntries());

    for (int i = 0; i < shifted.zip->getNumEntries(); ++i)
    {
        juce::MemoryBlock block;
        EXPECT_TRUE (payload::readWholeEntry (*shifted.zip, crcs, i, block).wasOk()) << shifted.zip->getEntry (i)->filename;
    }

    // Bytes in front: the reader would take garbage for records.
    OpenedArchive stub ("stub-in-front");
    EXPECT_EQ (stub.zip->getNumEntries(), 0);

    auto state = juce::Result::ok();
    EXPECT_EQ (payload::openArchive (stub.data.getData(), stub.data.getDataSize(), state)->getNumEntries(), 0);
    EXPECT_TRUE (state.failed());
    EXPECT_TRUE (payload::openArchive (shifted.data.getData(), shifted.data.getDataSize(), state)->getNumEntries() == 19 && state.wasOk());
}
