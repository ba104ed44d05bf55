#include "engine/ArchiveFolderExtraction.h"

#include "engine/StagedEntryFile.h"
#include "payload/BundleWalk.h"
#include "platform/Platform.h"

#include <set>

namespace engine
{
namespace
{
/** Does writing `file` go through one of the links this extraction made? */
bool passesThroughLink (const juce::File& file, const juce::File& destination, const std::set<juce::String>& links)
{
    for (auto f = file; f != destination && f.isAChildOf (destination); f = f.getParentDirectory())
        if (links.count (f.getFullPathName()) > 0)
            return true;

    return false;
}

/** The entries below `prefix` that the extraction would write, with the
    path each lands at; `visit (file, isFolder)`. */
template <typename Visit>
void forEachEntryBelow (const payload::Archive& archive, const juce::String& prefix, const juce::File& destination, Visit&& visit)
{
    using Kind = payload::BundleWalk::Kind;

    for (payload::BundleWalk walk (archive, prefix); walk.next();)
    {
        if (walk.getKind() == Kind::bundleFolder || walk.getKind() == Kind::refused)
            continue;

        const auto file = destination.getChildFile (walk.getPath());

        if (file.isAChildOf (destination))
            visit (file, walk.getKind() == Kind::folder);
    }
}
} // namespace

juce::String describeLinkRefusal (const juce::String& refusedAction, const juce::File& link)
{
    return "Refused to " + refusedAction + " through the symbolic link " + link.getFullPathName();
}

juce::File findLinkOnPath (const juce::File& top, const juce::File& file)
{
    juce::Array<juce::File> path;

    for (auto f = file; f == top || f.isAChildOf (top); f = f.getParentDirectory())
    {
        path.insert (0, f);

        if (f == top)
            break;
    }

    for (const auto& f : path)
        if (platform::isLink (f))
            return f;

    return {};
}

juce::File findLinkOnExtractionPaths (const payload::Archive& archive, const juce::String& prefix, const juce::File& top, const juce::File& destination)
{
    auto link = findLinkOnPath (top, destination);

    // Each folder is asked once: a library holds thousands of files in a few.
    std::set<juce::String> checked;

    forEachEntryBelow (archive, prefix, destination, [&] (const juce::File& file, bool isFolder)
                       {
                           const auto folder = isFolder ? file : file.getParentDirectory();

                           if (link == juce::File() && checked.insert (folder.getFullPathName()).second)
                               link = findLinkOnPath (destination, folder); });

    return link;
}

namespace
{
/** One call of extractArchiveFolder: each kind of entry in a function of its
    own. A failed Result ends the extraction with that message. */
class Extraction
{
public:
    Extraction (platform::AnchoredFolder& foldersToUse, payload::Archive& archiveToUse, const juce::File& destinationToUse, ExtractionListener& listenerToUse, const juce::File& finalDestinationToUse)
        : folders (foldersToUse),
          archive (archiveToUse),
          destination (destinationToUse),
          finalDestination (finalDestinationToUse == juce::File() ? destinationToUse : finalDestinationToUse),
          listener (listenerToUse)
    {
    }

    juce::Result extract (const payload::BundleWalk& walk)
    {
        using Kind = payload::BundleWalk::Kind;
        const auto kind = walk.getKind();

        // The prefix folder's own entry, "ContentLibrary//", "Bundle/./":
        // nothing to create.
        if (kind == Kind::bundleFolder)
            return juce::Result::ok();

        if (kind == Kind::refused)
            return refuse (walk);

        const auto file = destination.getChildFile (walk.getPath());

        if (auto placed = checkPlace (walk, file); placed.failed())
            return placed;

        if (kind == Kind::folder)
            return refuseAtLinkMet (walk, createFolder (file));

        if (kind == Kind::link)
            return refuseAtLinkMet (walk, createLink (walk, file));

        return refuseAtLinkMet (walk, writeFile (walk, file));
    }

    ExtractionOutcome outcome;

private:
    /** Refused, never written: an entry that would land outside the
        destination, or that Windows would write under another name, or not
        at all. */
    static juce::Result refuse (const payload::BundleWalk& walk)
    {
        if (walk.getProblem() == NameProblem::leavesFolder)
            return refuseOutside (walk);

        return juce::Result::fail ("Refused archive entry " + walk.getName() + ": it " + describe (walk.getProblem()));
    }

    static juce::Result refuseOutside (const payload::BundleWalk& walk)
    {
        return juce::Result::fail ("Refused archive entry outside the destination: " + walk.getName());
    }

    juce::Result checkPlace (const payload::BundleWalk& walk, const juce::File& file) const
    {
        // Also inside a link that this extraction created.
        if (! file.isAChildOf (destination) || passesThroughLink (file, destination, createdLinks))
            return refuseOutside (walk);

        // An elevated installer must not write through a link it did not
        // make (kept by the library's removal, which keeps what does not
        // match its pattern, or left by an "Ignore"). A folder entry is
        // refused at a link of its own name as well: the entries below it
        // would go through.
        const auto isFolder = walk.getKind() == payload::BundleWalk::Kind::folder;

        if (const auto link = findLinkOnPath (destination, isFolder ? file : file.getParentDirectory()); link != juce::File())
            return juce::Result::fail (describeLinkRefusal ("write", link) + ": " + walk.getName());

        return juce::Result::ok();
    }

    /** A link met while the entry was written (planted after the check
        above) refuses it as checkPlace does. */
    juce::Result refuseAtLinkMet (const payload::BundleWalk& walk, const juce::Result& result)
    {
        if (linkMet == juce::File())
            return result;

        return juce::Result::fail (describeLinkRefusal ("write", linkMet) + ": " + walk.getName());
    }

    juce::Result createFolder (const juce::File& file)
    {
        const auto created = folders.createFolder (file);
        linkMet = folders.getLinkMet();
        return created.failed() ? juce::Result::fail (file.getFullPathName() + "\n" + created.getErrorMessage()) : juce::Result::ok();
    }

    juce::Result createLink (const payload::BundleWalk& walk, const juce::File& file)
    {
        const auto& name = walk.getName();
        juce::String linkText;

        if (archive.readLinkText (name, linkText).failed())
        {
            listener.entryUnreadable();
            ++outcome.entriesSkipped;
            return juce::Result::ok();
        }

        if (hasTildePart (linkText))
            return juce::Result::fail ("Refused archive entry " + name + ": its link target " + describe (NameProblem::tildePart));

        // A link points where it will lie once the bundle is in place.
        const auto resolved = file.getParentDirectory().getChildFile (linkText);
        const auto inPlace = finalDestination.getChildFile (file.getParentDirectory().getRelativePathFrom (destination)).getChildFile (linkText);

        using Kind = platform::AnchoredFolder::Kind;

        if (folders.inspect (file).kind == Kind::link)
            folders.deleteFile (file);

        const auto made = folders.inspect (file).kind != Kind::missing ? juce::Result::fail ("exists")
                                                                       : folders.createLink (file, inPlace.getFullPathName(), resolved.isDirectory() || inPlace.isDirectory());

        if (made.failed())
        {
            linkMet = folders.getLinkMet();
            return juce::Result::fail ("Failed to create symbolic link: " + file.getFullPathName());
        }

        createdLinks.insert (file.getFullPathName());
        ++outcome.filesWritten;
        listener.fileWritten (file);
        return juce::Result::ok();
    }

    juce::Result writeFile (const payload::BundleWalk& walk, const juce::File& file)
    {
        // One box for a full volume, not one for each file that follows.
        if (volumeFull)
        {
            ++outcome.entriesSkipped;
            return juce::Result::ok();
        }

        // The archive lists every folder before the files in it: a file
        // without one is the archive's fault, which no answer mends.
        if (! file.getParentDirectory().isDirectory())
            return couldNotCreate (file);

        // "Retry" decompresses the file again. The staged file lives until
        // the next attempt, through the question.
        std::unique_ptr<StagedEntryFile> staged;
        auto unreadable = false;

        const auto answered = attemptAsking ([&]
                                             {
                                                 staged = std::make_unique<StagedEntryFile> (folders, file);
                                                 const auto state = staged->stage (archive, walk.getName(), [&] (juce::int64 bytes)
                                                                                   { listener.bytesWritten (bytesOfEarlierFiles + bytes); });
                                                 unreadable = state == StagedEntryFile::Outcome::unreadableEntry;
                                                 const auto moved = unreadable || (state == StagedEntryFile::Outcome::staged && staged->moveIntoPlace());
                                                 // No answer mends a link: the entry is refused without a question.
                                                 linkMet = staged->getLinkMet();
                                                 return moved || linkMet != juce::File(); },
                                             [&]
                                             { return listener.fileNotWritten (file); });

        if (linkMet != juce::File())
            return juce::Result::ok(); // refused by the caller

        if (answered == Attempt::cancelled)
        {
            outcome.cancelled = true;
            return couldNotCreate (file);
        }

        if (answered == Attempt::ignored)
        {
            ++outcome.entriesSkipped;
            volumeFull = file.getParentDirectory().getBytesFreeOnVolume() < walk.getRecordedSize();
        }
        else if (unreadable)
        {
            listener.entryUnreadable();
            ++outcome.entriesSkipped;
        }
        else
        {
            bytesOfEarlierFiles += staged->getSize();
            ++outcome.filesWritten;
            listener.fileWritten (file);
        }

        return juce::Result::ok();
    }

    static juce::Result couldNotCreate (const juce::File& file)
    {
        return juce::Result::fail ("Could not create:\n" + file.getFullPathName());
    }

    platform::AnchoredFolder& folders;
    payload::Archive& archive;
    const juce::File destination, finalDestination;
    juce::File linkMet;
    ExtractionListener& listener;
    std::set<juce::String> createdLinks;
    juce::int64 bytesOfEarlierFiles = 0;
    bool volumeFull = false;
};
} // namespace

ExtractionOutcome extractArchiveFolder (payload::Archive& archive,
                                        const juce::String& prefix,
                                        const juce::File& destination,
                                        ExtractionListener& listener,
                                        const juce::File& finalDestination)
{
    platform::AnchoredFolder folders (destination);
    return extractArchiveFolder (folders, archive, prefix, destination, listener, finalDestination);
}

ExtractionOutcome extractArchiveFolder (platform::AnchoredFolder& folders,
                                        payload::Archive& archive,
                                        const juce::String& prefix,
                                        const juce::File& destination,
                                        ExtractionListener& listener,
                                        const juce::File& finalDestination)
{
    Extraction extraction (folders, archive, destination, listener, finalDestination);

    for (payload::BundleWalk walk (archive, prefix); walk.next();)
    {
        if (auto result = extraction.extract (walk); result.failed())
        {
            extraction.outcome.result = result;
            break;
        }
    }

    return extraction.outcome;
}

RelativePaths getExtractedPaths (const payload::Archive& archive, const juce::String& prefix)
{
    RelativePaths paths;

    using Kind = payload::BundleWalk::Kind;

    for (payload::BundleWalk walk (archive, prefix); walk.next();)
        if (walk.getKind() != Kind::bundleFolder && walk.getKind() != Kind::refused)
            paths.add (walk.getPath() + (walk.getKind() == Kind::folder ? "/" : ""));

    return paths;
}
} // namespace engine
