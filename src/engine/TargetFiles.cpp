#include "engine/TargetFiles.h"

#include "engine/ArchiveFolderExtraction.h"
#include "engine/BundleTarget.h"
#include "engine/SingleFileTarget.h"
#include "engine/StagedEntryFile.h"
#include "payload/SupportErrorNumber.h"
#include "platform/Platform.h"

#include <set>

namespace
{
constexpr int maximumFilesToRemove = 150;

/** The line naming a link that a row's writing ("write") or removal
    ("remove anything") would go through. */
juce::String describeLinkRefusal (const char* refusedAction, const juce::File& link)
{
    return "Refused to " + juce::String (refusedAction) + " through the symbolic link " + link.getFullPathName();
}

/** Makes `folder` and everything below it deletable, as all of it is about
    to be deleted. Links are neither followed nor changed. */
void allowDeletionBelow (const juce::File& folder)
{
    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFilesAndDirectories, juce::File::FollowSymlinks::no))
        platform::allowDeletion (entry.getFile());

    platform::allowDeletion (folder);
}

/** Deletes `folder` with everything below it; links below it are deleted
    as links, never entered. */
bool deleteFolder (const juce::File& folder)
{
    allowDeletionBelow (folder);
    return folder.deleteRecursively (false);
}

/** The files below `folder` that match `pattern`, and how many of them the
    archive does not put there itself. The limit on deleting a tree is for
    a stored folder gone astray (one that points at a user's own samples),
    not for an update of the library or bundle that lies there. */
struct FilesBelow
{
    FilesBelow (TargetQuestions& questions, const juce::File& folder, const juce::String& pattern, const std::set<juce::String>& archivesOwn)
        : files (questions.findFiles (folder, pattern))
    {
        for (const auto& file : files)
            if (archivesOwn.count (getExtractedFilePath (file, folder)) == 0)
                ++notTheArchives;
    }

    juce::Array<juce::File> files;
    int notTheArchives = 0;
};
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

juce::File TargetFiles::getTopCheckedForLinks (const Plan& plan) const
{
    const auto& fixed = description.fixedFolderAbove;
    return fixed != juce::File() && plan.folder.isAChildOf (fixed) ? fixed : plan.folder;
}

juce::String TargetFiles::couldNotCreateFile (const juce::File& target)
{
    return "Please close all running applications. Could not create the file:\n" + target.getFullPathName();
}

bool TargetFiles::createFolderAsking (const juce::File& folder)
{
    auto result = juce::Result::ok();
    return questions.retryAsking ([&]
                                  { return (result = folder.createDirectory()).wasOk(); },
                                  [&]
                                  { return "Please close all running applications. Could not create the directory:\n"
                                           + folder.getFullPathName() + "\n" + result.getErrorMessage(); });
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
    share.replaces = share.target.exists();

    if (purpose != Purpose::install)
        return share;

    share.installSize = getInstallSize();
    share.requiredBytes = share.installSize;

    // A single file is written whole beside the earlier one before that is
    // removed: at its peak the volume holds both. An earlier bundle is
    // removed before the new one is written.
    if (share.replaces && ! share.target.existsAsFile() && ! platform::isLink (share.target))
        for (const auto& file : questions.findFiles (share.target, "*"))
            share.requiredBytes -= file.getSize();

    return share;
}

//==============================================================================
TargetFiles::InstallOutcome TargetFiles::install (const Plan& plan)
{
    if (! plan.ticked)
        return {};

    const auto target = getTarget (plan);

    // Removing or writing through a link would reach wherever it points: a
    // junction planted in a folder that users may write to would have an
    // elevated run delete or write there. Such a row is refused whole.
    if (const auto link = findLinkOnWritePaths (getTopCheckedForLinks (plan), target); link != juce::File())
    {
        questions.showInformation ("Error", "Could not create:\n" + target.getFullPathName() + "\n" + describeLinkRefusal ("write", link));
        return { Ending::notDone, false };
    }

    StagedEntryFile::removeLeftovers (target);

    if (! plan.folder.isDirectory())
    {
        questions.showStatus ("Create Path: " + plan.folder.getFullPathName());

        if (! createFolderAsking (plan.folder))
            return { Ending::cancelled, false };
    }

    return write (plan, target);
}

//==============================================================================
TargetFiles::Ending TargetFiles::removeExisting (const Plan& plan)
{
    const auto target = getTarget (plan);
    questions.showStatus ("Remove File: " + target.getFullPathName());

    // Anything below a link lies elsewhere: it is never searched or deleted.
    if (const auto link = findLinkOnPath (getTopCheckedForLinks (plan), target); link != juce::File())
    {
        questions.showInformation ("Error", "Could not remove:\n" + target.getFullPathName() + "\n" + describeLinkRefusal ("remove anything", link));
        return Ending::notDone;
    }

    const auto removedIfGone = [&]
    { return target.exists() ? Ending::notDone : Ending::finished; };

    if (target.existsAsFile())
    {
        questions.showStatus ("Remove Single File: " + target.getFullPathName());

        // A single plug-in file keeps its read-only mark: where the system
        // then refuses the deletion, the question says so.
        if (! questions.retryAsking ([&]
                                     { return target.deleteFile(); },
                                     [&]
                                     { return "Please close all running applications. Could not remove/replace the file:\n" + target.getFullPathName(); }))
            return Ending::cancelled;

        return removedIfGone();
    }

    if (! target.isDirectory())
        return Ending::finished;

    questions.showStatus ("Remove Folder: " + target.getFullPathName());
    const auto& pattern = description.filePattern;
    const auto archivesOwn = getExtractedFilePaths (archive, description.archivePath);

    if (pattern.isNotEmpty())
    {
        questions.showStatus ("Delete/Replace Files");
        const FilesBelow matching (questions, target, pattern, archivesOwn);

        if (matching.notTheArchives > maximumFilesToRemove)
        {
            questions.showInformation ("Internal Error", pleaseContactSupport (SupportErrorNumber::tooManyLibraryFiles) + "\n" + target.getFullPathName());
            return Ending::cancelled;
        }

        // Only what is deleted is made deletable: what the library keeps
        // keeps its permissions.
        auto allDeleted = true;

        for (const auto& file : matching.files)
        {
            platform::allowDeletion (file);
            allDeleted = file.deleteFile() && allDeleted;
        }

        if (FilesBelow (questions, target, "*", archivesOwn).files.isEmpty())
        {
            questions.showStatus ("Delete Empty Folder " + target.getFullPathName());
            deleteFolder (target);
        }

        return allDeleted ? Ending::finished : Ending::notDone;
    }

    if (FilesBelow (questions, target, "*", archivesOwn).notTheArchives > maximumFilesToRemove)
    {
        questions.showInformation ("Internal Error", pleaseContactSupport (SupportErrorNumber::tooManyBundleFiles) + "\n" + target.getFullPathName());
        return Ending::cancelled;
    }

    if (! questions.retryAsking ([&]
                                 { return deleteFolder (target); },
                                 [&]
                                 { return "Please close all running applications. Could not remove/replace the directory:\n" + target.getFullPathName(); }))
        return Ending::cancelled;

    return removedIfGone();
}

TargetFiles::Ending TargetFiles::uninstall (const Plan& plan)
{
    if (! plan.ticked)
        return Ending::skipped;

    const auto target = getTarget (plan);

    if (findLinkOnPath (getTopCheckedForLinks (plan), target) == juce::File())
        StagedEntryFile::removeLeftovers (target);

    return removeExisting (plan);
}
