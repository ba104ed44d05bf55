#include "engine/ArchiveFolderExtraction.h"

#include "engine/StagedEntryFile.h"
#include "payload/BundleWalk.h"
#include "platform/Platform.h"

#include <set>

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

ExtractionOutcome extractArchiveFolder (payload::Archive& archive,
                                        const juce::String& prefix,
                                        const juce::File& destination,
                                        ExtractionListener& listener,
                                        const juce::File& finalDestinationToUse)
{
    const auto finalDestination = finalDestinationToUse == juce::File() ? destination : finalDestinationToUse;
    ExtractionOutcome outcome;
    std::set<juce::String> createdLinks;
    juce::int64 bytesOfEarlierFiles = 0;
    auto volumeFull = false;

    using Kind = payload::BundleWalk::Kind;

    for (payload::BundleWalk walk (archive, prefix); walk.next();)
    {
        const auto& name = walk.getName();
        const auto isFolder = walk.getKind() == Kind::folder;

        // The prefix folder's own entry, "ContentLibrary//", "Bundle/./":
        // nothing to create.
        if (walk.getKind() == Kind::bundleFolder)
            continue;

        // Refused, never written: an entry that would land outside the
        // destination or inside a link that this extraction created, or
        // that Windows would write under another name, or not at all.
        if (walk.getKind() == Kind::refused)
        {
            outcome.result = juce::Result::fail (walk.getProblem() == NameProblem::leavesFolder
                                                     ? "Refused archive entry outside the destination: " + name
                                                     : "Refused archive entry " + name + ": it " + describe (walk.getProblem()));
            return outcome;
        }

        const auto file = destination.getChildFile (walk.getPath());

        if (! file.isAChildOf (destination) || passesThroughLink (file, destination, createdLinks))
        {
            outcome.result = juce::Result::fail ("Refused archive entry outside the destination: " + name);
            return outcome;
        }

        // An elevated installer must not write through a link it did not
        // make (kept by the library's removal, which keeps what does not
        // match its pattern, or left by an "Ignore"). A folder entry is
        // refused at a link of its own name as well: the entries below it
        // would go through.
        const auto link = findLinkOnPath (destination, isFolder ? file : file.getParentDirectory());

        if (link != juce::File())
        {
            outcome.result = juce::Result::fail ("Refused to write through the symbolic link " + link.getFullPathName() + ": " + name);
            return outcome;
        }

        if (isFolder)
        {
            auto created = file.createDirectory();

            if (created.failed())
            {
                outcome.result = juce::Result::fail (file.getFullPathName() + "\n" + created.getErrorMessage());
                return outcome;
            }

            continue;
        }

        if (walk.getKind() == Kind::link)
        {
            juce::String linkText;

            if (archive.readLinkText (name, linkText).failed())
            {
                listener.entryUnreadable();
                ++outcome.entriesSkipped;
                continue;
            }

            if (hasTildePart (linkText))
            {
                outcome.result = juce::Result::fail ("Refused archive entry " + name + ": its link target " + describe (NameProblem::tildePart));
                return outcome;
            }

            // A link points where it will lie once the bundle is in place.
            const auto resolved = file.getParentDirectory().getChildFile (linkText);
            const auto inPlace = finalDestination.getChildFile (file.getParentDirectory().getRelativePathFrom (destination)).getChildFile (linkText);

            if (file.isSymbolicLink())
                file.deleteFile();

            auto made = file.exists() ? juce::Result::fail ("exists")
                                      : platform::createSymbolicLink (file, inPlace.getFullPathName(), resolved.isDirectory() || inPlace.isDirectory());

            if (made.failed())
            {
                outcome.result = juce::Result::fail ("Failed to create symbolic link: " + file.getFullPathName());
                return outcome;
            }

            createdLinks.insert (file.getFullPathName());
            ++outcome.filesWritten;
            continue;
        }

        // One box for a full volume, not one for each file that follows.
        if (volumeFull)
        {
            ++outcome.entriesSkipped;
            continue;
        }

        // The archive lists every folder before the files in it: a file
        // without one is the archive's fault, which no answer mends.
        if (! file.getParentDirectory().isDirectory())
        {
            outcome.result = juce::Result::fail ("Could not create:\n" + file.getFullPathName());
            return outcome;
        }

        // "Retry" decompresses the file again.
        for (;;)
        {
            StagedEntryFile staged (file);
            const auto state = staged.stage (archive, name, [&] (juce::int64 bytes)
                                             { listener.bytesWritten (bytesOfEarlierFiles + bytes); });

            if (state == StagedEntryFile::Outcome::unreadableEntry)
            {
                listener.entryUnreadable();
                ++outcome.entriesSkipped;
                break;
            }

            if (state == StagedEntryFile::Outcome::staged && staged.moveIntoPlace())
            {
                bytesOfEarlierFiles += staged.getSize();
                ++outcome.filesWritten;
                break;
            }

            const auto answer = listener.fileNotWritten (file);

            if (answer == RetryIgnoreCancel::ignore)
            {
                ++outcome.entriesSkipped;
                volumeFull = file.getParentDirectory().getBytesFreeOnVolume() < walk.getRecordedSize();
                break;
            }

            if (answer == RetryIgnoreCancel::cancel)
            {
                outcome.result = juce::Result::fail ("Could not create:\n" + file.getFullPathName());
                outcome.cancelled = true;
                return outcome;
            }
        }
    }

    return outcome;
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
