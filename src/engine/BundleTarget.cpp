#include "engine/BundleTarget.h"

#include "engine/ArchiveFolderExtraction.h"
#include "engine/StagedEntryFile.h"
#include "payload/BundleWalk.h"
#include "payload/SupportErrorNumber.h"
#include "platform/Platform.h"

namespace engine
{
namespace
{
/** Every problem of an extraction in a box, a file that cannot be written
    put as the question, the bar moving. */
struct ExtractionQuestions : ExtractionListener
{
    ExtractionQuestions (TargetQuestions& q, const juce::File& writtenTo, const juce::File& shownAsToUse)
        : questions (q), written (writtenTo), shownAs (shownAsToUse) {}

    /** The user is told of the bundle's place, not of the one beside it. */
    juce::String show (const juce::String& text) const
    {
        return text.replace (written.getFullPathName(), shownAs.getFullPathName());
    }

    void entryUnreadable() override
    {
        questions.showInformation ("Internal Error", pleaseContactSupport (SupportErrorNumber::bundleEntryUnreadable));
    }

    RetryIgnoreCancel fileNotWritten (const juce::File& file) override
    {
        return questions.askRetryIgnoreCancel (show (TargetFiles::couldNotCreateFile (file)));
    }

    void bytesWritten (juce::int64 bytes) override
    {
        bytesSoFar = bytes;
        questions.onBytesWritten (bytes);
    }

    /** Marks the files of `paths` as they go in: one bit each. */
    void markWrittenOf (const RelativePaths& paths)
    {
        marked = &paths;
        inPlace.assign ((size_t) paths.size(), false);
    }

    void fileWritten (const juce::File& file) override
    {
        if (marked != nullptr)
            if (const auto i = marked->indexOf (RelativePaths::of (file, written)); i >= 0)
                inPlace[(size_t) i] = true;
    }

    TargetQuestions& questions;
    const juce::File written, shownAs;
    juce::int64 bytesSoFar = 0;
    const RelativePaths* marked = nullptr;
    std::vector<bool> inPlace; // per path of `marked`: written by this run
};

/** Adds the record's lines of every entry that extracting `prefix` writes,
    in archive order, each file as `fileAt (path, recordedSize)` says. */
void addArchiveLines (const payload::Archive& archive,
                      const juce::String& prefix,
                      const InstallationRecord::AddLine& add,
                      const std::function<void (const juce::String& path, const InstallationRecord::Written& archives)>& addFile)
{
    using Kind = payload::BundleWalk::Kind;

    for (payload::BundleWalk walk (archive, prefix); walk.next();)
    {
        if (walk.getKind() == Kind::folder)
        {
            add (walk.getPath() + "/", {});
        }
        else if (walk.getKind() == Kind::file || walk.getKind() == Kind::link)
        {
            InstallationRecord::Written archives;
            archives.kind = walk.getKind() == Kind::link ? InstallationRecord::Written::Kind::link : InstallationRecord::Written::Kind::file;
            archives.size = walk.getRecordedSize();
            addFile (walk.getPath(), archives);
        }
    }
}

TargetFiles::Ending endingOf (Attempt attempt)
{
    return attempt == Attempt::cancelled ? TargetFiles::Ending::cancelled : TargetFiles::Ending::notDone;
}
} // namespace

BundleTarget::BundleTarget (payload::Archive& archiveToUse, TargetQuestions& questionsToUse, const Description& descriptionToUse)
    : TargetFiles (archiveToUse, questionsToUse, descriptionToUse)
{
}

juce::File BundleTarget::findLinkOnWritePaths (const juce::File& top, const juce::File& target) const
{
    return findLinkOnExtractionPaths (archive, description.archivePath, top, target);
}

TargetFiles::InstallOutcome BundleTarget::write (const Plan& plan, const juce::File& target)
{
    // A file where the folder goes is removed as ever; a folder of the
    // earlier installation is judged before anything is written.
    FolderDeletion earlier;

    if (! target.isDirectory())
    {
        if (removeExisting (plan) == Ending::cancelled)
            return { Ending::cancelled, false };
    }
    else
    {
        questions.showStatus ("Remove File: " + target.getFullPathName());
        earlier = planFolderDeletion (target, InstallationRecord::read (target));

        if (const auto ending = checkFolderDeletion (earlier, target); ending != Ending::finished)
            return { ending, false };
    }

    return description.isUpdatedInPlace() ? writeInPlace (target, earlier)
                                          : writeBeside (target);
}

TargetFiles::InstallOutcome BundleTarget::writeInPlace (const juce::File& target, const FolderDeletion& earlier)
{
    // A library of thousands of presets, which the user adds to: each file
    // is replaced whole, and the earlier version's files that this one lacks
    // go once every new one is in place. The record names all of both
    // meanwhile, so that a run killed on the way leaves nothing unnamed.
    const auto written = getExtractedPaths (archive, description.archivePath);
    FolderDeletion stale;

    for (int i = 0; i < earlier.files.size(); ++i)
        if (const auto path = earlier.files[i]; ! written.contains (path))
        {
            stale.files.add (path);
            stale.written.push_back (earlier.written[(size_t) i]);
        }

    for (const auto& folder : earlier.folders)
        if (! written.contains (folder))
            stale.folders.add (folder);

    questions.showStatus ("Create File: " + target.getFullPathName());

    if (! createFolderAsking (target))
        return { Ending::cancelled, false };

    if (linkWasMet())
        return { refuseAtLinkMet (true, target), false };

    // Marked read-only by the earlier installation.
    folders().allowDeletion (target);

    // What the earlier installation left at a path the new one writes too.
    const auto addEarlier = [&] (const InstallationRecord::AddLine& add, const juce::String& path)
    {
        if (const auto i = earlier.files.indexOf (path); i >= 0)
            add (path, earlier.written[(size_t) i]);
    };

    // Nothing is written before the record names it: each new file with the
    // archive's size, or the earlier version's where that is still there.
    if (const auto recorded = writeRecordAsking (target, [&] (const InstallationRecord::AddLine& add)
                                                 {
                                                     addArchiveLines (archive, description.archivePath, add, [&] (const juce::String& path, const InstallationRecord::Written& archives)
                                                                      {
                                                                          add (path, archives);
                                                                          addEarlier (add, path); });

                                                     for (int i = 0; i < stale.files.size(); ++i)
                                                         add (stale.files[i], stale.written[(size_t) i]);

                                                     for (const auto& folder : stale.folders)
                                                         add (folder, {}); });
        recorded != Attempt::succeeded)
        return { endingOf (recorded), false };

    ExtractionQuestions listener (questions, target, target);
    listener.markWrittenOf (written);
    const auto extracted = extractArchiveFolder (folders(), archive, description.archivePath, target, listener);

    if (extracted.result.failed() && ! extracted.cancelled)
        questions.showInformation ("Error", "Could not create:\n" + target.getFullPathName() + "\n" + extracted.result.getErrorMessage());

    // The earlier version's other files go once every new one is in place.
    RelativePaths notDeleted;
    auto staleRefused = false;

    if (extracted.isWhole())
    {
        if (! stale.files.isEmpty())
            questions.showStatus ("Delete/Replace Files");

        notDeleted = deleteFiles (stale, target, listener.bytesSoFar);

        if (linkWasMet())
            staleRefused = refuseAtLinkMet (false, target) == Ending::notDone;
    }

    // What each file is now that it lies in place: what a removal compares.
    const auto recorded = writeRecordAsking (target, [&] (const InstallationRecord::AddLine& add)
                                             {
                                                 addArchiveLines (archive, description.archivePath, add, [&] (const juce::String& path, const InstallationRecord::Written& archives)
                                                                  {
                                                                      const auto i = written.indexOf (path);

                                                                      if (i >= 0 && listener.inPlace[(size_t) i])
                                                                          add (path, InstallationRecord::Written::of (target.getChildFile (path)));
                                                                      else if (earlier.files.contains (path))
                                                                          addEarlier (add, path);
                                                                      else
                                                                          add (path, archives); });

                                                 for (int i = 0; i < stale.files.size(); ++i)
                                                     if (! extracted.isWhole() || notDeleted.contains (stale.files[i]))
                                                         add (stale.files[i], stale.written[(size_t) i]);

                                                 if (! extracted.isWhole())
                                                     for (const auto& folder : stale.folders)
                                                         add (folder, {}); });

    folders().setReadOnly (target);

    const auto anyFileWritten = extracted.filesWritten > 0;

    if (extracted.cancelled || recorded == Attempt::cancelled)
        return { Ending::cancelled, anyFileWritten };

    return { extracted.isWhole() && recorded == Attempt::succeeded && ! staleRefused ? Ending::finished : Ending::notDone, anyFileWritten };
}

TargetFiles::InstallOutcome BundleTarget::writeBeside (const juce::File& target)
{
    // A plug-in bundle is written whole under a name no host takes and then
    // swapped in: a host that scans meanwhile, or after a killed run, finds
    // the earlier bundle or the new one, never part of one.
    questions.showStatus ("Create File: " + target.getFullPathName());
    const auto staged = StagedEntryFile::getUnusedSibling (target);

    if (! createFolderAsking (staged))
        return { Ending::cancelled, false };

    if (linkWasMet())
        return { refuseAtLinkMet (true, target), false };

    folders().setHidden (staged, true);
    ExtractionQuestions listener (questions, staged, target);
    const auto extracted = extractArchiveFolder (folders(), archive, description.archivePath, staged, listener, target);

    if (! extracted.isWhole())
    {
        if (extracted.result.failed() && ! extracted.cancelled)
            questions.showInformation ("Error", "Could not create:\n" + target.getFullPathName() + "\n" + listener.show (extracted.result.getErrorMessage()));

        folders().deleteTree (staged);
        return { extracted.cancelled ? Ending::cancelled : Ending::notDone, false };
    }

    using Kind = platform::AnchoredFolder::Kind;
    folders().setHidden (staged, false);
    const auto aside = StagedEntryFile::getUnusedSibling (target, StagedEntryFile::asideSuffix);
    const auto hadEarlier = folders().inspect (target).kind != Kind::missing;

    if (hadEarlier)
        questions.showStatus ("Remove Folder: " + target.getFullPathName());

    auto swapped = false;

    // A run killed in the middle of the swap leaves the earlier bundle
    // aside, which the next start puts back.
    if (! questions.retryAsking ([&]
                                 {
                                     if (folders().inspect (target).kind != Kind::missing && ! folders().moveFile (target, aside))
                                         return linkWasMet();

                                     if (folders().moveFile (staged, target))
                                         return swapped = true;

                                     linkWasMet();
                                     folders().moveFile (aside, target);
                                     return linkWasMet(); },
                                 [&]
                                 { return couldNotRemoveFolder (target); }))
    {
        folders().deleteTree (staged);
        return { Ending::cancelled, false };
    }

    if (! swapped)
    {
        folders().deleteTree (staged);

        if (linkWasMet())
            return { refuseAtLinkMet (false, target), false };

        return { Ending::notDone, false };
    }

    if (hadEarlier)
    {
        folders().setHidden (aside, true);
        folders().deleteTree (aside);
    }

    const auto recorded = writeRecordAsking (target, [&] (const InstallationRecord::AddLine& add)
                                             { addArchiveLines (archive, description.archivePath, add, [&] (const juce::String& path, const InstallationRecord::Written&)
                                                                { add (path, InstallationRecord::Written::of (target.getChildFile (path))); }); });

    folders().setReadOnly (target);

    return { recorded == Attempt::succeeded ? Ending::finished : endingOf (recorded), true };
}
} // namespace engine
