#pragma once

#include "platform/CreatedFileStream.h"

#include <juce_core/juce_core.h>

#include <memory>

namespace platform
{
/** The files and folders below a trusted top folder, reached only by handles
    opened without following links, so that a link planted anywhere below the
    top, before the run or while it runs, is met and refused rather than
    followed. The top is opened by its path (a link above it, or at it, is
    taken as the user's arrangement); each item below is reached from it
    folder by folder: under Linux by descriptors opened O_NOFOLLOW and the
    *at calls relative to them, under Windows by handles that open a reparse
    point itself, whose attributes and final path show a link (Wine shows a
    Unix link only by the latter), the folders' handles kept open without
    sharing their deletion so that they cannot be renamed or replaced
    meanwhile.

    The handles of the last folder used stay open, so that a file beside the
    previous one costs only its own calls. Every item must be the top or lie
    below it. Each call that meets a link on the way to its item (or at a
    folder it would enter) fails, and getLinkMet() then names that link.
    Message thread only.
*/
class AnchoredFolder
{
public:
    explicit AnchoredFolder (const juce::File& top);
    ~AnchoredFolder();

    const juce::File& getTop() const { return top; }

    enum class Kind
    {
        missing,
        file,
        folder,
        link, // any reparse point under Windows
        unreachable // a link on the way to it, or a folder that cannot be opened
    };

    struct Entry
    {
        Kind kind = Kind::missing;
        juce::uint32 names = 0; // hard links of a file: more than one, and its attributes are another file's too
        juce::int64 size = 0;
    };

    /** What lies at `item`, never what a link at it points to. */
    Entry inspect (const juce::File& item);

    /** Deletes the file, the link itself or the empty folder at `item`; true
        when nothing is left there (also when nothing was). `allowingIt`
        first makes it deletable as allowDeletion() does, through the same
        handle. */
    bool deleteFile (const juce::File& item, bool allowingIt = false);

    /** Deletes the folder `item` with everything below it, each item made
        deletable first (allowDeletion) and links deleted as links, never
        entered. True when nothing is left. */
    bool deleteTree (const juce::File& item);

    /** Makes `item` deletable by this user, changing no one else's rights:
        under Windows clears its read-only attribute, elsewhere gives its
        owner write permission on it and on its folder (deleting a file
        changes its folder there). A link, and a file with other names,
        keep their rights: changing them would change another file's. */
    bool allowDeletion (const juce::File& item);

    /** Under Windows sets or clears the hidden attribute; elsewhere nothing.
        A link, and a file with other names, are left as they are. */
    bool setHidden (const juce::File& item, bool hidden);

    /** Takes every write permission off the folder `item` (under Windows
        sets its read-only attribute). A link is left as it is. */
    bool setReadOnly (const juce::File& item);

    /** Renames `from` to `to` in the same folder, replacing a file or link
        at `to` (never writing through it); `shown` clears the hidden
        attribute on the way (one handle for both under Windows). */
    bool moveFile (const juce::File& from, const juce::File& to, bool shown = false);

    /** Creates the folder `folder` and the missing ones above it (the top's
        own missing ancestors by their paths). */
    juce::Result createFolder (const juce::File& folder);

    /** Creates a symbolic link at `link` pointing to `targetFullPath`. */
    juce::Result createLink (const juce::File& link, const juce::String& targetFullPath, bool isDirectory);

    /** Creates the new file `file` (never opening anything that is there)
        for writing, under Windows hidden as asked; nullptr when it cannot be
        created. The stream writes without a buffer of its own. */
    std::unique_ptr<CreatedFileStream> createFile (const juce::File& file, bool hidden);

    /** The link that the last failed call met, or juce::File(). */
    const juce::File& getLinkMet() const { return linkMet; }

    /** Lets the handles of the folders go (they are opened again as
        needed). */
    void release();

private:
    struct Handles;

    /** The names from the top down to `item`; false when it is not below it. */
    static bool partsOf (const juce::File& item, const juce::File& top, juce::StringArray& parts);

    const juce::File top;
    juce::File linkMet;
    std::unique_ptr<Handles> handles;

    JUCE_DECLARE_NON_COPYABLE (AnchoredFolder)
};
} // namespace platform
