// Removing what a row put on disk, before reinstalling it or on "Uninstall".

#include "engine/ArchiveFolderExtraction.h"
#include "platform/Platform.h"
#include "targets/AskRetryIgnoreCancel.h"
#include "targets/PluginLocationInstaller.h"
#include "targets/SearchFileThread.h"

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

int countFilesBelow (const juce::File& folder, const juce::String& pattern, juce::Array<juce::File>* files = nullptr)
{
    juce::Array<juce::File> found;
    auto n = searchFiles (found, juce::File::findFiles, folder, true, pattern);

    if (files != nullptr)
        files->swapWith (found);

    return n;
}
} // namespace

bool RowOwner::PluginLocationInstaller::removeExistingTarget()
{
    removed = false;
    const auto target = getTargetFile();
    owner->showStatus ("Remove File: " + target.getFullPathName());

    // Anything below a link lies elsewhere: it is never searched or deleted.
    if (const auto link = findLinkOnPath (plan.folder, target); link != juce::File())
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
    auto allDeleted = true;

    if (pattern.isNotEmpty())
    {
        owner->showStatus ("Delete/Replace Files");
        juce::Array<juce::File> matching;
        auto n = countFilesBelow (target, pattern, &matching);

        if (n > maximumFilesToRemove)
        {
            showInformation ("Internal Error", "Please contact support: Error Number: 57846\n" + target.getFullPathName());
            return false;
        }

        // Only what is deleted is made deletable: what the library keeps
        // keeps its permissions.
        for (const auto& file : matching)
        {
            platform::allowDeletion (file);
            allDeleted = file.deleteFile() && allDeleted;
        }
    }

    const auto remaining = countFilesBelow (target, "*");

    if (pattern.isNotEmpty())
    {
        if (remaining == 0)
        {
            owner->showStatus ("Delete Empty Folder " + target.getFullPathName());
            deleteFolder (target);
        }

        removed = allDeleted;
        return true;
    }

    if (remaining > maximumFilesToRemove)
    {
        showInformation ("Internal Error", "Please contact support: Error Number: 82468\n" + target.getFullPathName());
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

    if (! removeExistingTarget())
        return false;

    if (removed)
        finish();
    else
        endNotRemoved();

    return true;
}
