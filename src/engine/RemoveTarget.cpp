// Removing what a row put on disk, before reinstalling it or on "Uninstall".

#include "engine/AskRetryIgnoreCancel.h"
#include "targets/PluginLocationInstaller.h"
#include "targets/SearchFileThread.h"

namespace
{
// Exactly 150 files still pass; 151 end the removal with an error box.
constexpr int maximumFilesToRemove = 150;

/** Clears the read-only mark of `folder` and everything below it. Links are
    neither followed nor changed (chmod would reach their targets). */
void clearReadOnlyBelow (const juce::File& folder)
{
    if (! folder.isSymbolicLink())
        folder.setReadOnly (false, false);

    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFilesAndDirectories, juce::File::FollowSymlinks::no))
    {
        const auto f = entry.getFile();

        if (! f.isSymbolicLink())
            f.setReadOnly (false, false);
    }
}

// Counts files in all subfolders but not the folders themselves, so a tree of empty folders gives
// 0.
int countFilesBelow (const juce::File& folder, const juce::String& pattern, juce::Array<juce::File>* files = nullptr)
{
    juce::Array<juce::File> found;
    auto n = searchFiles (found, juce::File::findFiles, folder, true, pattern);

    if (files != nullptr)
        files->swapWith (found);

    return n;
}
} // namespace

// False means "Cancel Installation" or too many files, and the caller must stop. True does not
// prove that the target is gone: "Ignore" gives it too, and so does a folder kept for its other
// files.
bool RowOwner::PluginLocationInstaller::removeExistingTarget()
{
    const auto target = getTargetFile();
    owner->showStatus ("Remove File: " + target.getFullPathName());

    // A link that does not lead to a folder is removed as a single file. The second test is needed
    // for a link whose target is missing, as existsAsFile follows links on POSIX.
    if (target.existsAsFile() || (target.isSymbolicLink() && ! target.isDirectory()))
    {
        owner->showStatus ("Remove Single File: " + target.getFullPathName());

        return retryAsking ([&]
                            { return target.deleteFile(); },
                            [&]
                            { return "Please close all running applications. Could not remove/replace the file:\n" + target.getFullPathName(); });
    }

    if (! target.isDirectory())
        return true;

    owner->showStatus ("Remove Folder: " + target.getFullPathName());
    const auto pattern = getFilePattern();

    if (pattern.isNotEmpty())
    {
        owner->showStatus ("Delete/Replace Files");
        juce::Array<juce::File> matching;
        auto n = countFilesBelow (target, pattern, &matching);

        // Checked before the first deletion, so a refused removal leaves every file in place.
        if (n > maximumFilesToRemove)
        {
            showInformation ("Internal Error", "Please contact support: Error Number: 57846\n" + target.getFullPathName());
            return false;
        }

        if (n > 0)
        {
            // installTarget leaves a bundle's folder read-only, and on POSIX nothing can be
            // deleted from a folder without write permission.
            clearReadOnlyBelow (target);

            for (const auto& file : matching)
                file.deleteFile();
        }
    }

    // With a pattern this counts what the deletion above left; without one nothing has been
    // deleted yet, so it counts the whole content.
    const auto remaining = countFilesBelow (target, "*");

    if (pattern.isNotEmpty())
    {
        // With 5 files of which 3 matched, 2 remain and the folder stays with them.
        if (remaining == 0)
        {
            owner->showStatus ("Delete Empty Folder " + target.getFullPathName());
            clearReadOnlyBelow (target);
            target.deleteRecursively (false);
        }
    }
    else if (remaining > maximumFilesToRemove)
    {
        showInformation ("Internal Error", "Please contact support: Error Number: 82468\n" + target.getFullPathName());
        return false;
    }

    // The folder may already be gone here, deleted as empty above.
    if (target.isDirectory())
        clearReadOnlyBelow (target);

    if (pattern.isNotEmpty())
        return true;

    return retryAsking ([&]
                        { return target.deleteRecursively (false); },
                        [&]
                        { return "Please close all running applications. Could not remove/replace the directory:\n" + target.getFullPathName(); });
}

// A row that is switched off succeeds without touching the disk. After a cancelled or refused
// removal, finish is not reached.
bool RowOwner::PluginLocationInstaller::uninstallTarget()
{
    if (! enableToggle.getToggleState())
        return true;

    if (! removeExistingTarget())
        return false;

    finish();
    return true;
}
