// libFuzzer harness: arbitrary bytes as the product archive, through all that
// needs no disk: joining, the two reads of the central directory, the
// start-up lookups, the entry paths below a bundle and the vendor's archive
// check, which reads every entry whole with its CRC and size checks. In memory
// only, so it runs many times faster than fuzz/ArchiveFuzzer.cpp, which
// extracts. The sanitizers stop it at any memory fault or undefined
// behaviour; it aborts where the reader and the CRCs disagree. See
// tools/fuzz.sh.

#include "payload/ArchiveLayout.h"
#include "payload/EntryPath.h"
#include "payload/PayloadArchive.h"
#include "payload/ProductArchiveCheck.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput (const juce::uint8* data, size_t size);

extern "C" int LLVMFuzzerTestOneInput (const juce::uint8* data, size_t size)
{
    // Stored in parts, as the build embeds the archive; small parts here so
    // that the joining sees several.
    juce::Array<PayloadPart> parts;

    constexpr size_t partSize = 4096;

    for (size_t offset = 0; offset < size; offset += partSize)
        parts.add ({ data + offset, juce::jmin (partSize, size - offset) });

    juce::MemoryOutputStream joined { 0 };
    payload::joinParts (joined, parts);

    if (joined.getDataSize() != size || (size > 0 && std::memcmp (joined.getData(), data, size) != 0))
    {
        std::fprintf (stderr, "\n*** joining changed the bytes\n");
        std::abort();
    }

    auto zip = payload::openArchive (joined);
    const auto crcs = payload::readRecordedCrcs (joined.getData(), joined.getDataSize());

    // What the installer opens has a CRC-32 for each of its entries.
    if (zip->getNumEntries() > 0 && crcs.size() != (size_t) zip->getNumEntries())
    {
        std::fprintf (stderr, "\n*** %d entries, %d CRCs\n", zip->getNumEntries(), (int) crcs.size());
        std::abort();
    }

    for (juce::String name : { payload::layout::productName.path, payload::layout::version.path })
    {
        for (const auto& n : { name, name.toUpperCase() })
        {
            payload::containsExactly (*zip, n);
            payload::readText (*zip, n);
        }
    }

    for (auto* prefix : { "VST 32bit", "VST3 64bit", "AAX/", "ContentLibrary" })
    {
        payload::contains (*zip, prefix);
        payload::getSize (*zip, prefix);
    }

    payload::listEntries (*zip);

    for (int i = 0; i < zip->getNumEntries(); ++i)
    {
        const auto name = zip->getEntry (i)->filename;

        for (auto* prefix : { "AAX/", "ContentLibrary" })
        {
            if (! name.startsWith (prefix))
                continue;

            bool isFolder = false;
            const auto rel = getEntryPathBelow (name, prefix, isFolder);
            isSafeEntryPath (rel);
            namesDestinationItself (rel);
        }
    }

    // Reads every entry whole (CRC-32 and size), replays the bundles.
    payload::checkProductArchive (juce::MemoryBlock (joined.getData(), joined.getDataSize()), "fuzz.zip");
    return 0;
}
