#pragma once

#include "engine/RelativePaths.h"
#include "platform/AnchoredFolder.h"

namespace engine
{
/** What one installation of a bundle or the library wrote: the files, links
    and folders below its folder. A removal deletes what the record names and
    nothing else of the library, so that files no installation wrote (the
    user's own presets and samples) stay, and an update that renames files
    knows the earlier version's. It lies beside the bundle's folder as a
    hidden file that no plug-in host and no library pattern takes, and is
    replaced whole: a killed run leaves the earlier record or none.

    The library's record lies in a folder that other users may write to, so
    what it says is checked: a path that would leave the folder is refused,
    and so is a record that is itself a link. Needs juce_core only.
*/
class InstallationRecord
{
public:
    enum class State
    {
        none, // no record, or one of another form: an installation made before records were kept
        read,
        refused // see refusal
    };

    State state = State::none;
    RelativePaths paths;
    juce::String refusal; // why a refused record is not taken, for the "Error" box

    /** The record of the bundle or library folder `target`. */
    static InstallationRecord read (const juce::File& target);

    /** Replaces the record of `target` with `paths` and those of `more`
        that `paths` does not hold; false when it could not be written, the
        earlier record then staying. Written and moved through `folders`. */
    static bool write (platform::AnchoredFolder& folders, const juce::File& target, const RelativePaths& paths, const RelativePaths& more = {});

    /** Deletes the record of `target` through `folders`. */
    static void remove (platform::AnchoredFolder& folders, const juce::File& target);

    /** Is there a record of `target` that names nothing: an uninstallation
        that left only files no installation wrote? Reads its first lines. */
    static bool namesNothing (const juce::File& target);

    static juce::File getFile (const juce::File& target);
};
} // namespace engine
