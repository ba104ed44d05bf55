// Removing what a row put on disk, before reinstalling it or on "Uninstall".

#include "engine/ArchiveFolderExtraction.h"
#include "engine/StagedEntryFile.h"
#include "payload/SupportErrorNumber.h"
#include "platform/Platform.h"
#include "targets/AskRetryIgnoreCancel.h"
#include "targets/PluginLocationInstaller.h"
#include "targets/SearchFileThread.h"

#include <set>

namespace
{
constexpr int maximumFilesToRemove = 150;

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
    FilesBelow (const juce::File& folder, const juce::String& pattern, const std::set<juce::String>& archivesOwn)
    {
        searchFiles (files, juce::File::findFiles, folder, true, pattern);

        for (const auto& file : files)
            if (archivesOwn.count (getExtractedFilePath (file, folder)) == 0)
                ++notTheArchives;
    }

    juce::Array<juce::File> files;
    int notTheArchives = 0;
};
} // namespace

bool RowOwner::PluginLocationInstaller::removeExistingTarget()
{
    removed = false;
    const auto target = getTargetFile();
    owner->showStatus ("Remove File: " + target.getFullPathName());

    // Anything below a link lies elsewhere: it is never searched or deleted.
    if (const auto link = findLinkOnPath (getTopCheckedForLinks(), target); link != juce::File())
    {
        showInformation ("Error", "Could not remove:\n" + target.getFullPathName() + "\n" + describeLinkRefusal (link, false));
        return true;
    }

    if (target.existsAsFile())
    {
        owner->showStatus ("Remove Single File: " + target.getFullPathName());

        // A single plug-in file keeps its read-only mark: where the system
        // then refuses the deletion, the question says so.
        if (! retryAsking ([&]
                           { return target.deleteFile(); },
                           [&]
                           { return "Please close all running applications. Could not remove/replace the file:\n" + target.getFullPathName(); }))
            return false;

        removed = ! target.exists();
        return true;
    }

    if (! target.isDirectory())
    {
        removed = true;
        return true;
    }

    owner->showStatus ("Remove Folder: " + target.getFullPathName());
    const auto pattern = getFilePattern();
    const auto archivesOwn = getExtractedFilePaths (*owner->archive, getArchivePath());
    auto allDeleted = true;

    if (pattern.isNotEmpty())
    {
        owner->showStatus ("Delete/Replace Files");
        const FilesBelow matching (target, pattern, archivesOwn);

        if (matching.notTheArchives > maximumFilesToRemove)
        {
            showInformation ("Internal Error", pleaseContactSupport (SupportErrorNumber::tooManyLibraryFiles) + "\n" + target.getFullPathName());
            return false;
        }

        // Only what is deleted is made deletable: what the library keeps
        // keeps its permissions.
        for (const auto& file : matching.files)
        {
            platform::allowDeletion (file);
            allDeleted = file.deleteFile() && allDeleted;
        }
    }

    const FilesBelow remaining (target, "*", archivesOwn);

    if (pattern.isNotEmpty())
    {
        if (remaining.files.isEmpty())
        {
            owner->showStatus ("Delete Empty Folder " + target.getFullPathName());
            deleteFolder (target);
        }

        removed = allDeleted;
        return true;
    }

    if (remaining.notTheArchives > maximumFilesToRemove)
    {
        showInformation ("Internal Error", pleaseContactSupport (SupportErrorNumber::tooManyBundleFiles) + "\n" + target.getFullPathName());
        return false;
    }

    if (! retryAsking ([&]
                       { return deleteFolder (target); },
                       [&]
                       { return "Please close all running applications. Could not remove/replace the directory:\n" + target.getFullPathName(); }))
        return false;

    removed = ! target.exists();
    return true;
}

bool RowOwner::PluginLocationInstaller::uninstallTarget()
{
    removed = false;

    if (! plan.ticked)
        return true;

    if (findLinkOnPath (getTopCheckedForLinks(), getTargetFile()) == juce::File())
        StagedEntryFile::removeLeftovers (getTargetFile());

    if (! removeExistingTarget())
        return false;

    if (removed)
        finish();
    else
        endNotRemoved();

    return true;
}
