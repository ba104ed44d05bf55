#pragma once

#include "engine/RelativePaths.h"
#include "platform/AnchoredFolder.h"

#include <functional>
#include <vector>

namespace engine
{
/** What one installation of a bundle or the library wrote: the files, links
    and folders below its folder, and for each file its size and its last
    modification time as read back once it was in place. A removal deletes
    what the record names, and of that only what is still as it was written,
    so that files no installation wrote (the user's own presets and samples)
    stay, and so do those the user changed since; an update that renames
    files knows the earlier version's. It lies beside the bundle's folder as
    a hidden file that no plug-in host and no library pattern takes, is
    replaced whole (a killed run leaves the earlier record or none), and ends
    in a line with the number of its paths and a checksum of what comes
    before, which tells a record cut short or damaged.

    The library's record lies in a folder that other users may write to, so
    what it says is checked: anything at the record's name that is not a
    whole, readable record is refused, and so is a path that would leave the
    folder. Records of the first form (paths alone, no last line) are still
    read; their paths are taken as they are. Needs juce_core only.
*/
class InstallationRecord
{
public:
    enum class State
    {
        none, // nothing at the record's name: an installation made before records were kept
        read,
        refused // see refusal
    };

    /** What the installer left at a path, compared before a removal deletes
        what lies there now. */
    struct Written
    {
        enum class Kind
        {
            none, // nothing there
            file,
            link
        };

        /** A file not yet written when the record was (a run killed before
            it got there): only its size, the archive's, is known. */
        static constexpr juce::int64 timeNotKnown = -1;

        Kind kind = Kind::none;
        juce::int64 size = 0;
        juce::int64 time = timeNotKnown; // milliseconds since 1970

        /** What lies at `file` now; links are not followed. */
        static Written of (const juce::File& file);

        /** Is what lies at `file` still what this says was written? */
        bool isAt (const juce::File& file) const;
    };

    State state = State::none;
    RelativePaths paths;

    /** Per path of `paths`, in its order; empty for a record of the first
        form, which names paths alone. A folder's is of kind none. */
    std::vector<Written> written;

    juce::String refusal; // why a refused record is not taken, for the "Error" box

    /** The record of the bundle or library folder `target`. */
    static InstallationRecord read (const juce::File& target);

    /** read's work on the record's bytes, from `in`: the fuzzer's way in. */
    static InstallationRecord readFrom (juce::InputStream& in, const juce::File& target);

    /** The longest line a record may have: a path of the archive's longest
        name (65,535 bytes) and the numbers before it. A longer one is
        refused once this much of it is read. */
    static constexpr int longestLine = 1 << 17;

    /** The most lines a record may have: many times the largest library's
        entries, so that reading any record is bounded. */
    static constexpr int mostLines = 2000000;

    /** One line of a record: `path` ending in '/' for a folder, else a file
        or a link as `what` says. */
    using AddLine = std::function<void (const juce::String& path, const Written& what)>;

    /** Replaces the record of `target` with the lines that `lines` adds, one
        at a time: written out as they come, never held. A path may come
        twice, with what either of two runs left there: a removal takes
        whichever lies there. A failure says why; the earlier record then
        stays. Written and moved through `folders`. */
    static juce::Result write (platform::AnchoredFolder& folders, const juce::File& target, const std::function<void (const AddLine&)>& lines);

    /** Deletes the record of `target` through `folders`. */
    static void remove (platform::AnchoredFolder& folders, const juce::File& target);

    /** Is there a record of `target` that names nothing: an uninstallation
        that left only files no installation wrote? Reads its first lines. */
    static bool namesNothing (const juce::File& target);

    static juce::File getFile (const juce::File& target);
};
} // namespace engine
