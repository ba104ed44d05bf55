#pragma once

// Layer engine (kestrune_engine): depends on payload, platform; juce_core alone.

#include <juce_core/juce_core.h>

#include <functional>
#include <vector>

/** Writes every entry of `zip` whose name starts with `prefix` below
    `destination`, the rest of its name as the relative path: folders,
    files and symbolic links, in archive order.

    Ends with a failure, having written nothing for it, at the first entry
    whose path would leave the destination or pass through a symbolic link
    (the destination itself included), one that this call created or one
    that was there before, and at the first file, folder or link that cannot
    be created. A folder entry that names the destination itself is skipped.
    Each file is decompressed in blocks beside its place and moved there
    once whole (see StagedEntryFile). An entry that cannot be read whole
    (see payload::streamEntry), or a link whose text is too long, is skipped
    after calling `onUnreadableEntry`. `recordedCrcs` is
    payload::readRecordedCrcs of the archive. `filesWritten`, when given,
    counts the files and links written. `onBytesWritten`, when given, is
    called after every block with the bytes of this extraction's files so
    far. Needs juce_core only.
*/
juce::Result extractArchiveFolder (juce::ZipFile& zip,
                                   const std::vector<juce::uint32>& recordedCrcs,
                                   const juce::String& prefix,
                                   const juce::File& destination,
                                   const std::function<void()>& onUnreadableEntry,
                                   int* filesWritten = nullptr,
                                   const std::function<void (juce::int64)>& onBytesWritten = {});

/** The first link on disk (platform::isLink: under Windows junctions too)
    from `top` down to `file`, both included, or juce::File(). */
juce::File findLinkOnPath (const juce::File& top, const juce::File& file);

/** The same for every place that extracting the entries below `prefix`
    into `destination` would write to or through: `top` down to
    `destination`, and below it the folder of each file entry and each
    folder entry itself. Entries that extractArchiveFolder refuses for their
    names are passed over. */
juce::File findLinkOnExtractionPaths (const juce::ZipFile& zip, const juce::String& prefix, const juce::File& top, const juce::File& destination);

/** Reads every file and link entry below `prefix` as extractArchiveFolder
    does (payload::streamEntry, nothing written) and fails at the first that
    does not read whole. */
juce::Result checkArchiveFolder (juce::ZipFile& zip, const std::vector<juce::uint32>& recordedCrcs, const juce::String& prefix);
