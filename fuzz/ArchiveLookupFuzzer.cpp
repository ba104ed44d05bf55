// libFuzzer harness: arbitrary bytes as the product archive, through all that
// needs no disk: libzip's read of the directory (ZIP64 records too), the
// start-up lookups, the entry paths below a bundle and the vendor's archive
// check, which streams every entry with its CRC and size checks. In memory
// only, so it runs many times faster than fuzz/ArchiveFuzzer.cpp, which
// extracts. The sanitizers stop it at any memory fault or undefined
// behaviour; it aborts where a bundle's path leaves its folder. See
// tools/fuzz.sh.

#include "payload/Archive.h"
#include "payload/ArchiveLayout.h"
#include "payload/BundleWalk.h"
#include "payload/EntryPath.h"
#include "payload/ProductArchiveCheck.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const juce::uint8* data, size_t size);

extern "C" int LLVMFuzzerTestOneInput (const juce::uint8* data, size_t size)
{
    const auto stream = [&]
    { return std::make_unique<juce::MemoryInputStream> (data, size, false); };

    payload::Archive archive (stream());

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
    payload::checkProductArchive (stream(), "fuzz.zip");
    return 0;
}
