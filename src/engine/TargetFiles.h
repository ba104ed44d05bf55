#pragma once

#include "engine/InstallationRecord.h"
#include "engine/TargetQuestions.h"
#include "payload/Archive.h"
#include "platform/AnchoredFolder.h"

#include <memory>

namespace engine
{
/** A row's work on disk, without a window: its share of the plan (what
    installing or removing it creates, replaces and needs), writing its file
    or bundle from the archive, and removing what an earlier installation
    left. Works from the confirmed plan, reads through payload::Archive and
    asks and reports through TargetQuestions. SingleFileTarget and
    BundleTarget write; the rest is the same for both. Message thread only.
*/
class TargetFiles
{
public:
    /** What the row's kind says about its files. */
    struct Description
    {
        juce::String archivePath; // a bundle's ends with '/'
        juce::String fileName; // the file or bundle folder written into the chosen folder
        bool isBundle = false;

        /** The library's own files ("*.a;*.b"): a removal deletes only
            these, and the folder once empty. Empty: the whole folder is the
            row's. */
        juce::String filePattern;

        /** The library, which users add their own files to: updated file by
            file where it lies, its removal taking only what was installed.
            Otherwise a bundle goes, and comes, whole. */
        bool isUpdatedInPlace() const { return filePattern.isNotEmpty(); }

        /** A folder that the program, not the user, chose (the library's
            below the all-users folder): a chosen folder below it is checked
            for links from there down. Otherwise from the chosen folder down,
            as a link above it is the user's own arrangement (a plug-in
            folder moved to another drive). */
        juce::File fixedFolderAbove;
    };

    /** What a run does with the row: what the summary showed and the user
        confirmed. */
    struct Plan
    {
        bool ticked = false;
        juce::File folder;
    };

    enum class Purpose
    {
        install, // lists, sizes and free space: the confirmation of an installation
        survey // lists only: the uninstallation's summary and the start-up survey
    };

    /** The row's share of the plan. */
    struct PlanShare
    {
        bool included = false; // ticked
        juce::File target;
        bool createsFolder = false; // the chosen folder does not exist yet
        bool replaces = false; // the target exists: replaced, or removed by an uninstallation
        juce::int64 installSize = 0; // install only
        juce::int64 requiredBytes = 0; // on the target's volume, install only
    };

    /** How a row's install or removal ended. */
    enum class Ending
    {
        skipped, // not ticked
        finished, // written whole, or removed whole
        notDone, // refused, unreadable, or an error answered with "Ignore"
        cancelled // "Cancel Installation", or a removal the limit refused: the run stops here
    };

    struct InstallOutcome
    {
        Ending ending = Ending::skipped;
        bool anyFileWritten = false; // then the folder is stored, so that a later run finds it
    };

    /** A SingleFileTarget or a BundleTarget, as `description` says. `archive`
        and `questions` must outlive it. */
    static std::unique_ptr<TargetFiles> create (payload::Archive& archive, TargetQuestions& questions, const Description& description);

    virtual ~TargetFiles();

    /** The chosen folder with the file name appended: what is written. */
    juce::File getTarget (const Plan& plan) const;

    /** Does the archive hold the row's files? A file is looked up by its
        exact name, a bundle by its prefix (letter case counts in both). */
    bool isInArchive() const;

    /** The bytes that the row's files take once written, as the archive's
        directory records them. */
    juce::int64 getInstallSize() const;

    PlanShare getPlanShare (const Plan& plan, Purpose purpose);

    /** Creates the folder, removes the earlier installation and writes the
        row. Nothing is removed or written through a link on the way. */
    InstallOutcome install (const Plan& plan);

    /** Removes the earlier file or bundle, never through a link and never a
        tree of more than 150 files that neither the archive nor the
        installation's record names. Of the library only what the record
        names and is still as written goes (or, for an installation without
        one, the library's own files), the folder once empty. */
    Ending removeExisting (const Plan& plan);

    /** removeExisting for "Uninstall", with what a killed write left. */
    Ending uninstall (const Plan& plan);

    /** At start-up, for the row's folder: a bundle that a run killed in the
        middle of its swap left aside goes back under its name (see
        StagedEntryFile::restoreMovedAside), so that the finders find it
        and a plan sees it. The line for the log, or "" when nothing went
        back. */
    juce::String restoreBundleLeftAside (const juce::File& folder);

    /** The questions after a failed write or removal. */
    static juce::String pleaseCloseApplications (const juce::String& couldNot, const juce::File& target);
    static juce::String couldNotCreateFile (const juce::File& target);
    static juce::String couldNotRemoveFolder (const juce::File& target);

protected:
    TargetFiles (payload::Archive& archive, TargetQuestions& questions, const Description& description);

    /** The first link on the paths that writing `target` goes to or through. */
    virtual juce::File findLinkOnWritePaths (const juce::File& top, const juce::File& target) const = 0;

    /** Writes the target once its folder exists, removing the earlier one
        (removeExisting) where the kind's order of work says. */
    virtual InstallOutcome write (const Plan& plan, const juce::File& target) = 0;

    /** Creates `folder` until it exists or the user answers otherwise; false
        only for "Cancel Installation". A link met on the way ends it without
        a question (linkWasMet()). */
    bool createFolderAsking (const juce::File& folder);

    /** What every change below the plan's top folder goes through while
        install, uninstall or removeExisting runs: no link is followed at
        the moment a file is deleted, written, moved or re-permissioned. */
    platform::AnchoredFolder& folders() { return *anchored; }

    /** Did a change through folders() (or one that reported `met`) meet a
        link since the run of the row began? The first link met is kept. */
    bool linkWasMet (const juce::File& met = {});

    /** Refuses the row at the link met, in the words of the plan's check:
        "Could not create:" for a write, "Could not remove:" otherwise. */
    Ending refuseAtLinkMet (bool writing, const juce::File& target);

    /** What removing the bundle or library folder `target` would delete. */
    struct FolderDeletion
    {
        bool whole = false; // the folder with everything in it; else `files`, then `folders` once empty
        RelativePaths files; // files and links, below the folder
        std::vector<InstallationRecord::Written> written; // per file of `files` (none for a whole folder): what it must still be to go
        RelativePaths folders;
        int notNamed = 0; // of what goes, the files that neither the record nor the archive names
        juce::String refusal; // a record or a link that refuses the removal
    };

    FolderDeletion planFolderDeletion (const juce::File& target, const InstallationRecord& record);

    /** Shows why `deletion` must not go ahead, if it must not: a refusal
        (notDone) or more files than the limit (cancelled); else finished. */
    Ending checkFolderDeletion (const FolderDeletion& deletion, const juce::File& target);

    /** Deletes the files of `deletion` that are still as written, then its
        folders that are left empty, deepest first, keeping the window alive
        with `bytesOfRowSoFar`. A file changed since is the user's: it is
        kept, said so in the log, and not counted. Returns the paths that
        could not be deleted. */
    RelativePaths deleteFiles (const FolderDeletion& deletion, const juce::File& target, juce::int64 bytesOfRowSoFar);

    /** Writes the record of `target` with what `lines` adds until it is
        written or the user answers otherwise: a record that cannot be
        written is put as a file that cannot be created, with why. */
    Attempt writeRecordAsking (const juce::File& target, const std::function<void (const InstallationRecord::AddLine&)>& lines);

    payload::Archive& archive;
    TargetQuestions& questions;
    const Description description;

private:
    /** The bytes that writing over the existing `target` frees before the
        new files are all in place: the run needs the install size less
        these at its peak. */
    juce::int64 getBytesFreedByUpdate (const juce::File& target);

    juce::File getTopCheckedForLinks (const Plan& plan) const;

    /** Anchors folders() at the plan's top for the call that makes it, unless
        a caller already did; the guard it returns lets it go. */
    auto anchorAt (const Plan& plan)
    {
        const auto owner = anchored == nullptr;

        if (owner)
        {
            anchored = std::make_unique<platform::AnchoredFolder> (getTopCheckedForLinks (plan));
            linkMet = juce::File();
        }

        return juce::ScopeGuard { [this, owner]
                                  { if (owner) anchored.reset(); } };
    }

    std::unique_ptr<platform::AnchoredFolder> anchored;
    juce::File linkMet;

    /** The three removals of removeExisting: a single file, the library's
        own files (then the folder once empty), a bundle folder whole. */
    Ending removeSingleFile (const juce::File& target);
    Ending removeOwnFiles (const FolderDeletion& deletion, const juce::File& target);
    Ending removeWholeFolder (const juce::File& target);

    JUCE_DECLARE_NON_COPYABLE (TargetFiles)
};
} // namespace engine
