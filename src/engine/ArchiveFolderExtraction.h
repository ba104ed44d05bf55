#pragma once

#include "engine/RelativePaths.h"
#include "engine/RetryIgnoreCancel.h"
#include "payload/Archive.h"
#include "platform/AnchoredFolder.h"

#include <functional>
#include <set>

namespace engine
{
/** What an extraction asks and reports while it writes. */
class ExtractionListener
{
public:
    virtual ~ExtractionListener() = default;

    /** An entry that cannot be read whole (see payload::Archive::streamEntry), or a
        link whose text is too long: it is skipped after this. */
    virtual void entryUnreadable() {}

    /** `file` could not be written whole or moved into place (a full
        volume, a file held open): "Retry" writes it again, "Ignore" skips
        it, "Cancel Installation" ends the extraction. After "Ignore" on a
        volume too full for the file, the files after it are skipped without
        asking again. */
    virtual RetryIgnoreCancel fileNotWritten (const juce::File&) { return RetryIgnoreCancel::cancel; }

    /** After every block, with the bytes of this extraction's files so far. */
    virtual void bytesWritten (juce::int64) {}

    /** A file or link is in place under its name. */
    virtual void fileWritten (const juce::File&) {}
};

struct ExtractionOutcome
{
    juce::Result result = juce::Result::ok(); // what ended it early
    int filesWritten = 0; // files and links
    int entriesSkipped = 0; // unreadable, ignored after a failed write, or skipped on a full volume
    bool cancelled = false; // "Cancel Installation" after a failed write

    bool isWhole() const { return result.wasOk() && entriesSkipped == 0 && ! cancelled; }
};

/** Writes every entry of `archive` whose name starts with `prefix` below
    `destination`, the rest of its name as the relative path: folders,
    files and symbolic links, in archive order.

    Ends with a failure, having written nothing for it, at the first entry
    whose path would leave the destination or pass through a symbolic link
    (the destination itself included), one that this call created or one
    that was there before, and at the first folder or link that cannot be
    created. A folder entry that names the destination itself is skipped.
    Each file is decompressed in blocks beside its place and moved there
    once whole (see StagedEntryFile); one that cannot be is put to
    `listener`. Every entry is read by its name, as the rest of the installer
    reads it. A bundle written beside its place names that place as
    `finalDestination`: its links point where they will lie. Needs juce_core
    only.
*/
ExtractionOutcome extractArchiveFolder (payload::Archive& archive,
                                        const juce::String& prefix,
                                        const juce::File& destination,
                                        ExtractionListener& listener,
                                        const juce::File& finalDestination = {});

/** The same, every folder, link and file created through `folders` (whose
    top is the destination or above it): a link planted on the way while
    the extraction runs ends it as one that was there before does. */
ExtractionOutcome extractArchiveFolder (platform::AnchoredFolder& folders,
                                        payload::Archive& archive,
                                        const juce::String& prefix,
                                        const juce::File& destination,
                                        ExtractionListener& listener,
                                        const juce::File& finalDestination = {});

/** The paths below the destination at which extracting `prefix` writes a
    file, a link or a folder (RelativePaths' form): what an installation
    records, and what a removal may take as the archive's own. */
RelativePaths getExtractedPaths (const payload::Archive& archive, const juce::String& prefix);

/** The line naming a link that writing ("write"), a removal ("remove
    anything") or a reading would go through. */
juce::String describeLinkRefusal (const juce::String& refusedAction, const juce::File& link);

/** The first link on disk (platform::isLink: under Windows junctions too)
    from `top` down to `file`, both included, or juce::File(). */
juce::File findLinkOnPath (const juce::File& top, const juce::File& file);

/** The same for every place that extracting the entries below `prefix`
    into `destination` would write to or through: `top` down to
    `destination`, and below it the folder of each file entry and each
    folder entry itself. Entries that extractArchiveFolder refuses for their
    names are passed over. */
juce::File findLinkOnExtractionPaths (const payload::Archive& archive, const juce::String& prefix, const juce::File& top, const juce::File& destination);
} // namespace engine
