#pragma once

#include "payload/Archive.h"
#include "platform/AnchoredFolder.h"

#include <functional>
#include <memory>

namespace engine
{
/** One archive entry on its way to `target`: decompressed block by block
    into a temporary file beside it, checked for size and CRC-32, and only
    then moved over the target, so that the target is written whole or keeps
    its previous state. JUCE's File::replaceWithData would ignore a failed
    write and move a truncated file over the target (seen on a full volume).
    Whatever has not been moved is deleted with this object; what a killed
    run leaves carries a name that no plug-in host and no library pattern
    takes, hidden (under Windows by its attribute), and removeLeftovers
    finds it. Every file is created, moved and deleted through `folders`,
    which must outlive this object: a link planted meanwhile is met, never
    followed (getLinkMet()). Needs juce_core only.
*/
class StagedEntryFile
{
public:
    StagedEntryFile (platform::AnchoredFolder& folders, const juce::File& target);
    ~StagedEntryFile();

    enum class Outcome
    {
        staged,
        unreadableEntry, // damaged, or not as long as the archive records
        writeFailed // the temporary file could not be created or did not take every byte
    };

    /** Decompresses the entry `name` reads (see payload::Archive::streamEntry)
        into a new temporary file, calling `onBlock` with the bytes so far. An
        entry without bytes is staged as an empty file: presets and markers
        often are. */
    Outcome stage (payload::Archive& archive, const juce::String& name, const std::function<void (juce::int64)>& onBlock = {});

    bool isStaged() const { return staged; }

    /** Moves the staged file over the target. False when that failed or
        nothing is staged; the staged file then stays until the next stage. */
    bool moveIntoPlace();

    /** The link that the last stage or move met on the way, or juce::File(). */
    juce::File getLinkMet() const { return linkMet; }

    /** The bytes that the last successful stage wrote. */
    juce::int64 getSize() const { return size; }

    /** The end of every temporary file's name. */
    static constexpr const char* temporarySuffix = ".kestrune-partial";

    /** The end of the name of an earlier bundle moved aside for a new one. */
    static constexpr const char* asideSuffix = ".kestrune-old";

    /** A name beside `target` that nothing has yet, of the form every
        leftover of a write takes: hidden, named for the target, and ending
        in `suffix`. */
    static juce::File getUnusedSibling (const juce::File& target, const char* suffix = temporarySuffix);

    /** A run killed between the two renames of a swap (see
        BundleTarget) left no bundle under the real name: the earlier
        one, moved aside, goes back where nothing took its name. Returns the
        name it went back from, or juce::File() when nothing went back. Links
        are met through `folders`, never followed. */
    static juce::File restoreMovedAside (platform::AnchoredFolder& folders, const juce::File& target);

    /** Clears up after a run killed during a write: the temporary files
        and folders beside `target` that were named for it, those anywhere
        below a folder target, and an earlier bundle moved aside, which goes
        back to its name where nothing took it. Links are not followed. */
    static void removeLeftovers (platform::AnchoredFolder& folders, const juce::File& target);

private:
    /** Deletes the temporary file, if there is one. */
    void discard();

    platform::AnchoredFolder& folders;
    juce::File target;
    juce::File temporary; // juce::File() when there is none
    juce::File linkMet;
    juce::int64 size = 0;
    bool staged = false;

    JUCE_DECLARE_NON_COPYABLE (StagedEntryFile)
};
} // namespace engine
