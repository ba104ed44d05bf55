// The plan step of a row: what installing or removing it creates, replaces
// and needs on its volume.

#include "engine/SpaceByDrive.h"
#include "platform/Platform.h"
#include "targets/PluginLocationInstaller.h"
#include "targets/SearchFileThread.h"

void RowOwner::PluginLocationInstaller::addToInstallPlan (juce::StringArray& directories,
                                                          juce::StringArray& newFiles,
                                                          juce::StringArray& existingFiles,
                                                          bool forInstall,
                                                          SpaceByDrive& spaceByDrive)
{
    if (! plan.ticked)
        return;

    const auto folder = plan.folder;

    if (! folder.isDirectory())
        directories.add (folder.getFullPathName());

    const auto target = folder.getChildFile (getFileName());
    const auto key = getDriveKey (target);
    auto entry = spaceByDrive[key];

    if (forInstall)
        installSizeInPlan = getInstallSize();

    if (forInstall && entry.freeBytes == DriveSpace::notMeasured)
    {
        // JUCE's query gives up when no folder exists within five levels
        // above the path, and a new folder tree can be deeper than that.
        const auto available = getNearestExistingFolder (target).getBytesFreeOnVolume() - spaceReserveBytes;
        entry.freeBytes = available > 0 ? available : 0;
    }

    if (target.exists())
    {
        existingFiles.add (target.getFullPathName());

        if (forInstall)
        {
            entry.requiredBytes += installSizeInPlan;

            // A single file is written whole beside the earlier one before
            // that is removed: at its peak the volume holds both. An earlier
            // bundle is removed before the new one is written.
            if (! target.existsAsFile() && ! platform::isLink (target))
            {
                juce::Array<juce::File> files;
                searchFiles (files, juce::File::findFiles, target, true, "*");

                for (const auto& file : files)
                    entry.requiredBytes -= file.getSize();
            }
        }
    }
    else
    {
        newFiles.add (target.getFullPathName());

        if (forInstall)
            entry.requiredBytes += installSizeInPlan;
    }

    spaceByDrive[key] = entry;
}

juce::int64 RowOwner::PluginLocationInstaller::getInstallSize()
{
    if (! enableToggle.getToggleState())
        return 0;

    if (isPackage())
        return owner->archive->getSize (getArchivePath());

    return owner->archive->getEntrySize (getArchivePath());
}
