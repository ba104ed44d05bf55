// libFuzzer harness: arbitrary bytes as the product archive, through all that
// needs no disk: the stream over the parts, the archive with its two reads of
// the central directory, the
// start-up lookups, the entry paths below a bundle and the vendor's archive
// check, which streams every entry with its CRC and size checks. In memory
// only, so it runs many times faster than fuzz/ArchiveFuzzer.cpp, which
// extracts. The sanitizers stop it at any memory fault or undefined
// behaviour; it aborts where the reader and the CRCs disagree. See
// tools/fuzz.sh.

#include "payload/Archive.h"
#include "payload/ArchiveDirectory.h"
#include "payload/ArchiveLayout.h"
#include "payload/BundleWalk.h"
#include "payload/EntryPath.h"
#include "payload/PayloadPartsInputStream.h"
#include "payload/ProductArchiveCheck.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput (const juce::uint8* data, size_t size);

extern "C" int LLVMFuzzerTestOneInput (const juce::uint8* data, size_t size)
{
    // Stored in parts, as the build embeds the archive; small parts here so
    // that the reads cross several.
    juce::Array<PayloadPart> parts;

    constexpr size_t partSize = 4096;

    for (size_t offset = 0; offset < size; offset += partSize)
        parts.add ({ data + offset, juce::jmin (partSize, size - offset) });

    // Read backwards in odd steps, as the search for the end record does.
    {
        PayloadPartsInputStream stream (parts);
        char buffer[1000];

        for (auto pos = (juce::int64) size; pos > 0;)
        {
            pos = juce::jmax ((juce::int64) 0, pos - 777);
            const auto n = (size_t) juce::jmin ((juce::int64) sizeof (buffer), (juce::int64) size - pos);

            if (! stream.setPosition (pos) || stream.read (buffer, (int) sizeof (buffer)) != (int) n
                || std::memcmp (buffer, data + pos, n) != 0)
            {
                std::fprintf (stderr, "\n*** the parts read otherwise than the bytes at %lld\n", (long long) pos);
                std::abort();
            }
        }
    }

    payload::Archive archive (parts);
    PayloadPartsInputStream stream (parts);
    const payload::ArchiveDirectory directory (stream);

    // What the installer opens has a recorded CRC-32 for each of its entries.
    if (archive.getNumEntries() > 0 && directory.getRecords().size() != (size_t) archive.getNumEntries())
    {
        std::fprintf (stderr, "\n*** %d entries, %d records\n", archive.getNumEntries(), (int) directory.getRecords().size());
        std::abort();
    }

    for (juce::String name : { payload::layout::productName.path, payload::layout::version.path })
    {
        for (const auto& n : { name, name.toUpperCase() })
        {
            archive.containsExactly (n);
            archive.readText (n);
        }
    }

    for (auto* prefix : { "VST 32bit", "VST3 64bit", "AAX/", "ContentLibrary" })
    {
        archive.contains (prefix);
        archive.getSize (prefix);
    }

    archive.listEntries();

    // The bundles as the extraction, its link search and the check walk
    // them: whatever is not refused must stay inside the bundle's folder.
    using Kind = payload::BundleWalk::Kind;

    for (auto* prefix : { "AAX/", "ContentLibrary" })
        for (payload::BundleWalk walk (archive, prefix); walk.next();)
            if (walk.getKind() != Kind::refused && walk.getKind() != Kind::bundleFolder && ! isSafeEntryPath (walk.getPath()))
                std::abort();

    // Streams every entry (CRC-32 and size), replays the bundles.
    payload::checkProductArchive (std::make_unique<PayloadPartsInputStream> (parts), "fuzz.zip");
    return 0;
}
