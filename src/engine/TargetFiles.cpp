#include "engine/TargetFiles.h"

#include "engine/ArchiveFolderExtraction.h"
#include "engine/BundleTarget.h"
#include "engine/SingleFileTarget.h"
#include "engine/StagedEntryFile.h"
#include "payload/SupportErrorNumber.h"
#include "platform/Platform.h"

#include <algorithm>
#include <set>

namespace engine
{
namespace
{
constexpr int maximumFilesToRemove = 150;

/** Does the file's name match one of `patterns` ("*.a;*.b"), ignoring case? */
bool matchesPattern (const juce::File& file, const juce::String& patterns)
{
    juce::StringArray wildcards;
    wildcards.addTokens (patterns, ";", {});

    for (const auto& wildcard : wildcards)
        if (file.getFileName().matchesWildcard (wildcard.trim(), true))
            return true;

    return false;
}

/** The number of "/" in a path: folders are deleted deepest first. */
int depthOf (const juce::String& path)
{
    int depth = 0;

    for (auto p = path.getCharPointer(); ! p.isEmpty(); ++p)
        if (*p == '/')
            ++depth;

    return depth;
}

bool isEmptyFolder (const juce::File& folder)
{
    const juce::RangedDirectoryIterator entries (folder, false, "*", juce::File::findFilesAndDirectories, juce::File::FollowSymlinks::no);
    return begin (entries) == end (entries);
}
} // namespace

std::unique_ptr<TargetFiles> TargetFiles::create (payload::Archive& archive, TargetQuestions& questions, const Description& description)
{
    if (description.isBundle)
        return std::make_unique<BundleTarget> (archive, questions, description);

    return std::make_unique<SingleFileTarget> (archive, questions, description);
}

TargetFiles::TargetFiles (payload::Archive& archiveToUse, TargetQuestions& questionsToUse, const Description& descriptionToUse)
    : archive (archiveToUse), questions (questionsToUse), description (descriptionToUse)
{
}

TargetFiles::~TargetFiles() = default;

juce::File TargetFiles::getTarget (const Plan& plan) const
{
    return plan.folder.getChildFile (description.fileName);
}

bool TargetFiles::isInArchive() const
{
    return description.isBundle ? archive.contains (description.archivePath) : archive.containsExactly (description.archivePath);
}

juce::int64 TargetFiles::getInstallSize() const
{
    return description.isBundle ? archive.getSize (description.archivePath) : archive.getEntrySize (description.archivePath);
}

juce::File TargetFiles::getTopCheckedForLinks (const Plan& plan) const
{
    const auto& fixed = description.fixedFolderAbove;
    return fixed != juce::File() && plan.folder.isAChildOf (fixed) ? fixed : plan.folder;
}

juce::String TargetFiles::pleaseCloseApplications (const juce::String& couldNot, const juce::File& target)
{
    return "Please close all running applications. Could not " + couldNot + ":\n" + target.getFullPathName();
}

juce::String TargetFiles::couldNotCreateFile (const juce::File& target)
{
    return pleaseCloseApplications ("create the file", target);
}

juce::String TargetFiles::couldNotRemoveFolder (const juce::File& target)
{
    return pleaseCloseApplications ("remove/replace the directory", target);
}

bool TargetFiles::createFolderAsking (const juce::File& folder)
{
    auto result = juce::Result::ok();
    return questions.retryAsking ([&]
                                  { return (result = folders().createFolder (folder)).wasOk() || linkWasMet(); },
                                  [&]
                                  { return pleaseCloseApplications ("create the directory", folder) + "\n" + result.getErrorMessage(); });
}

bool TargetFiles::linkWasMet (const juce::File& met)
{
    if (linkMet == juce::File())
        linkMet = met != juce::File() ? met : folders().getLinkMet();

    return linkMet != juce::File();
}

TargetFiles::Ending TargetFiles::refuseAtLinkMet (bool writing, const juce::File& target)
{
    jassert (linkMet != juce::File());
    questions.showInformation ("Error", (writing ? "Could not create:\n" : "Could not remove:\n") + target.getFullPathName() + "\n" + describeLinkRefusal (writing ? "write" : "remove anything", linkMet));
    return Ending::notDone;
}

//==============================================================================
TargetFiles::PlanShare TargetFiles::getPlanShare (const Plan& plan, Purpose purpose)
{
    PlanShare share;

    if (! plan.ticked)
        return share;

    share.included = true;
    share.target = getTarget (plan);
    share.createsFolder = ! plan.folder.isDirectory();
    // An uninstallation that left only the user's own files in the library
    // leaves nothing to replace or remove.
    share.replaces = share.target.exists() && ! InstallationRecord::namesNothing (share.target);

    if (purpose != Purpose::install)
        return share;

    share.installSize = getInstallSize();
    share.requiredBytes = share.installSize - getBytesFreedByUpdate (share.target);
    return share;
}

juce::int64 TargetFiles::getBytesFreedByUpdate (const juce::File& target)
{
    // A single file is written whole beside the earlier one before that is
    // removed, and a bundle beside the earlier bundle: at their peak the
    // volume holds both.
    if (! target.isDirectory() || platform::isLink (target) || ! description.isUpdatedInPlace())
        return 0;

    // The library is updated file by file, each written over its place, and
    // the earlier version's other files go only once all are in place: at
    // its peak the volume has lost only what was written over. The user's
    // own files stay.
    juce::int64 freed = 0;
    const auto written = getExtractedPaths (archive, description.archivePath);

    for (const auto& path : written)
        if (const auto file = target.getChildFile (path); ! path.endsWithChar ('/') && file.existsAsFile() && ! platform::isLink (file))
            freed += file.getSize();

    return freed;
}

//==============================================================================
TargetFiles::InstallOutcome TargetFiles::install (const Plan& plan)
{
    if (! plan.ticked)
        return {};

    const auto target = getTarget (plan);
    const auto anchor = anchorAt (plan);

    // Removing or writing through a link would reach wherever it points: a
    // junction planted in a folder that users may write to would have an
    // elevated run delete or write there. Such a row is refused whole.
    if (const auto link = findLinkOnWritePaths (getTopCheckedForLinks (plan), target); link != juce::File())
    {
        questions.showInformation ("Error", "Could not create:\n" + target.getFullPathName() + "\n" + describeLinkRefusal ("write", link));
        return { Ending::notDone, false };
    }

    StagedEntryFile::removeLeftovers (folders(), target);

    if (! plan.folder.isDirectory())
    {
        questions.showStatus ("Create Path: " + plan.folder.getFullPathName());

        if (! createFolderAsking (plan.folder))
            return { Ending::cancelled, false };

        if (linkWasMet())
            return { refuseAtLinkMet (true, target), false };
    }

    return write (plan, target);
}

//==============================================================================
TargetFiles::Ending TargetFiles::removeExisting (const Plan& plan)
{
    const auto target = getTarget (plan);
    const auto anchor = anchorAt (plan);
    questions.showStatus ("Remove File: " + target.getFullPathName());

    // Anything below a link lies elsewhere: it is never searched or deleted.
    if (const auto link = findLinkOnPath (getTopCheckedForLinks (plan), target); link != juce::File())
    {
        questions.showInformation ("Error", "Could not remove:\n" + target.getFullPathName() + "\n" + describeLinkRefusal ("remove anything", link));
        return Ending::notDone;
    }

    if (target.existsAsFile())
        return removeSingleFile (target);

    // A record of a folder that is gone names nothing that is there.
    if (! target.isDirectory())
    {
        if (! target.exists() && ! platform::isLink (InstallationRecord::getFile (target)))
            InstallationRecord::remove (folders(), target);

        return Ending::finished;
    }

    questions.showStatus ("Remove Folder: " + target.getFullPathName());
    const auto deletion = planFolderDeletion (target, InstallationRecord::read (target));

    if (const auto ending = checkFolderDeletion (deletion, target); ending != Ending::finished)
        return ending;

    return deletion.whole ? removeWholeFolder (target) : removeOwnFiles (deletion, target);
}

TargetFiles::Ending TargetFiles::removeSingleFile (const juce::File& target)
{
    questions.showStatus ("Remove Single File: " + target.getFullPathName());

    // A single plug-in file keeps its read-only mark: where the system
    // then refuses the deletion, the question says so.
    if (! questions.retryAsking ([&]
                                 { return folders().deleteFile (target) || linkWasMet(); },
                                 [&]
                                 { return pleaseCloseApplications ("remove/replace the file", target); }))
        return Ending::cancelled;

    if (linkWasMet())
        return refuseAtLinkMet (false, target);

    return folders().inspect (target).kind != platform::AnchoredFolder::Kind::missing ? Ending::notDone : Ending::finished;
}

TargetFiles::Ending TargetFiles::removeOwnFiles (const FolderDeletion& deletion, const juce::File& target)
{
    questions.showStatus ("Delete/Replace Files");
    const auto remaining = deleteFiles (deletion, target, 0);

    if (! linkWasMet() && questions.findFiles (target, "*").isEmpty())
    {
        questions.showStatus ("Delete Empty Folder " + target.getFullPathName());
        folders().deleteTree (target);
    }

    // What is left of the library beside the user's own files, or nothing:
    // a later start then offers no uninstallation of it.
    if (! target.exists())
    {
        InstallationRecord::remove (folders(), target);
    }
    else
    {
        const auto recorded = writeRecordAsking (target, [&] (const InstallationRecord::AddLine& add)
                                                 {
                                                     for (const auto& path : remaining)
                                                         add (path, deletion.written[(size_t) deletion.files.indexOf (path)]); });

        if (recorded != Attempt::succeeded)
            return recorded == Attempt::cancelled ? Ending::cancelled : Ending::notDone;
    }

    if (linkWasMet())
        return refuseAtLinkMet (false, target);

    return remaining.isEmpty() ? Ending::finished : Ending::notDone;
}

TargetFiles::Ending TargetFiles::removeWholeFolder (const juce::File& target)
{
    if (! questions.retryAsking ([&]
                                 { return folders().deleteTree (target) || linkWasMet(); },
                                 [&]
                                 { return couldNotRemoveFolder (target); }))
        return Ending::cancelled;

    if (linkWasMet())
        return refuseAtLinkMet (false, target);

    if (folders().inspect (target).kind != platform::AnchoredFolder::Kind::missing)
        return Ending::notDone;

    InstallationRecord::remove (folders(), target);
    return Ending::finished;
}

TargetFiles::FolderDeletion TargetFiles::planFolderDeletion (const juce::File& target, const InstallationRecord& record)
{
    FolderDeletion deletion;
    deletion.whole = ! description.isUpdatedInPlace();

    if (record.state == InstallationRecord::State::refused)
    {
        deletion.refusal = record.refusal;
        return deletion;
    }

    // A bundle goes whole, and so does what an installation without a record
    // left of the library: its own files and the archive's. The limit is for
    // a stored folder gone astray (one that points at a user's own samples),
    // not for an update of what lies there.
    if (deletion.whole || record.state == InstallationRecord::State::none)
    {
        const auto archivesOwn = getExtractedPaths (archive, description.archivePath);

        for (const auto& file : questions.findFiles (target, "*"))
        {
            const auto path = RelativePaths::of (file, target);
            const auto named = archivesOwn.contains (path) || record.paths.contains (path);

            if (deletion.whole || named || matchesPattern (file, description.filePattern))
            {
                deletion.files.add (path);
                deletion.notNamed += named ? 0 : 1;

                // Such an installation is taken as it lies now.
                if (! deletion.whole)
                    deletion.written.push_back (InstallationRecord::Written::of (file));
            }
        }

        return deletion;
    }

    // What the record names, and nothing else: the rest is the user's. Each
    // folder is asked for links once.
    std::set<juce::String> checked;
    int looked = 0;

    for (int i = 0; i < record.paths.size(); ++i)
    {
        const auto path = record.paths[i];

        // A record of tens of thousands of files is long to walk: the
        // window is kept alive meanwhile.
        if (++looked % 1024 == 0)
            questions.onBytesWritten (0);

        const auto isFolder = path.endsWithChar ('/');
        const auto file = target.getChildFile (path);
        const auto folder = isFolder ? file : file.getParentDirectory();

        if (! file.isAChildOf (target))
        {
            deletion.refusal = "Refused the installation record's path outside the folder: " + path;
            return deletion;
        }

        if (checked.insert (folder.getFullPathName()).second)
        {
            if (const auto link = findLinkOnPath (target, folder); link != juce::File())
            {
                deletion.refusal = describeLinkRefusal ("remove anything", link);
                return deletion;
            }
        }

        if (isFolder)
            deletion.folders.add (path);
        else if (file.existsAsFile() || platform::isLink (file))
        {
            // A record of the first form names paths alone: what lies there
            // is taken for what was written.
            deletion.files.add (path);
            deletion.written.push_back (record.written.empty() ? InstallationRecord::Written::of (file) : record.written[(size_t) i]);
        }

        for (auto f = folder; f.isAChildOf (target); f = f.getParentDirectory())
            if (! deletion.folders.add (RelativePaths::of (f, target, true)))
                break;
    }

    return deletion;
}

TargetFiles::Ending TargetFiles::checkFolderDeletion (const FolderDeletion& deletion, const juce::File& target)
{
    if (deletion.refusal.isNotEmpty())
    {
        questions.showInformation ("Error", "Could not remove:\n" + target.getFullPathName() + "\n" + deletion.refusal);
        return Ending::notDone;
    }

    if (deletion.notNamed > maximumFilesToRemove)
    {
        const auto number = deletion.whole ? SupportErrorNumber::tooManyBundleFiles : SupportErrorNumber::tooManyLibraryFiles;
        questions.showInformation ("Internal Error", pleaseContactSupport (number) + "\n" + target.getFullPathName());
        return Ending::cancelled;
    }

    return Ending::finished;
}

RelativePaths TargetFiles::deleteFiles (const FolderDeletion& deletion, const juce::File& target, juce::int64 bytesOfRowSoFar)
{
    RelativePaths remaining;
    int deleted = 0;

    // Only what is deleted is made deletable: what the library keeps keeps
    // its permissions. Tens of thousands of files are long to delete. After
    // a link met on the way nothing more is tried: the row is refused.
    jassert (deletion.written.size() == (size_t) deletion.files.size());

    for (int i = 0; i < deletion.files.size(); ++i)
    {
        const auto path = deletion.files[i];
        const auto file = target.getChildFile (path);

        // Asked through the folders' handles first: a folder swapped for a
        // link since the plan is met here, not looked through.
        if (! linkWasMet())
            folders().inspect (file);

        if (linkWasMet())
        {
            remaining.add (path);
            continue;
        }

        if (! deletion.written[(size_t) i].isAt (file))
        {
            if (file.exists() || platform::isLink (file))
                questions.showStatus ("Keep File (changed since it was installed): " + file.getFullPathName());

            continue;
        }

        if (! folders().deleteFile (file, true))
        {
            linkWasMet();
            remaining.add (path);
        }

        if (++deleted % 256 == 0)
            questions.onBytesWritten (bytesOfRowSoFar);
    }

    juce::StringArray folderPaths;

    for (const auto& folder : deletion.folders)
        folderPaths.add (folder);

    std::stable_sort (folderPaths.begin(), folderPaths.end(), [] (const juce::String& a, const juce::String& b)
                      { return depthOf (a) > depthOf (b); });

    for (const auto& path : folderPaths)
    {
        const auto folder = target.getChildFile (path);

        if (! linkWasMet() && folder.isDirectory() && ! platform::isLink (folder) && isEmptyFolder (folder))
        {
            folders().allowDeletion (folder);
            folders().deleteFile (folder);
        }
    }

    return remaining;
}

juce::String TargetFiles::restoreBundleLeftAside (const juce::File& folder)
{
    // Only a bundle written beside its place is ever moved aside.
    if (! description.isBundle || description.isUpdatedInPlace() || ! folder.isDirectory())
        return {};

    const auto target = folder.getChildFile (description.fileName);
    const auto anchoredHere = anchorAt ({ true, folder });

    if (StagedEntryFile::restoreMovedAside (folders(), target) == juce::File())
        return {};

    return "Package put back that an interrupted run had moved aside: " + target.getFullPathName();
}

Attempt TargetFiles::writeRecordAsking (const juce::File& target, const std::function<void (const InstallationRecord::AddLine&)>& lines)
{
    auto result = juce::Result::ok();
    return attemptAsking ([&]
                          { return (result = InstallationRecord::write (folders(), target, lines)).wasOk(); },
                          [&]
                          { return questions.askRetryIgnoreCancel (couldNotCreateFile (InstallationRecord::getFile (target)) + "\n" + result.getErrorMessage()); });
}

TargetFiles::Ending TargetFiles::uninstall (const Plan& plan)
{
    if (! plan.ticked)
        return Ending::skipped;

    const auto target = getTarget (plan);
    const auto anchor = anchorAt (plan);

    if (findLinkOnPath (getTopCheckedForLinks (plan), target) == juce::File())
        StagedEntryFile::removeLeftovers (folders(), target);

    return removeExisting (plan);
}
} // namespace engine
