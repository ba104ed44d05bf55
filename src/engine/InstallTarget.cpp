// Writing one row's file or bundle.

#include "engine/AskRetryIgnoreCancel.h"
#include "engine/WholeFileWriter.h"
#include "targets/PluginLocationInstaller.h"

namespace
{
/** The number support looks up for an archive entry that is missing or
    cannot be read whole: users quote it from the box. */
constexpr int entryMissingOrDamagedErrorNumber = 42568;

void showEntryMissingOrDamaged (const juce::File& target)
{
    showInformation ("Internal Error", "Please contact support: Error Number: " + juce::String (entryMissingOrDamagedErrorNumber) + "\n" + target.getFullPathName());
}

/** Creates `folder` until it exists or the user answers otherwise; false
    only for "Cancel Installation". */
bool createFolderAsking (const juce::File& folder)
{
    auto result = juce::Result::ok();
    return retryAsking ([&]
                        { return (result = folder.createDirectory()).wasOk(); },
                        [&]
                        { return "Please close all running applications. Could not create the directory:\n"
                                 + folder.getFullPathName() + "\n" + result.getErrorMessage(); });
}
} // namespace

bool RowOwner::PluginLocationInstaller::installTarget()
{
    written = false;

    if (! enableToggle.getToggleState())
        return true;

    const auto folder = locationChooser.getCurrentFile();
    const auto target = folder.getChildFile (getFileName());

    if (! folder.isDirectory())
    {
        owner->showStatus ("Create Path: " + folder.getFullPathName());

        if (! createFolderAsking (folder))
            return false;
    }

    // A single file is read and checked before anything is removed, so that a
    // damaged archive entry leaves the earlier installation as it was.
    juce::MemoryBlock block;
    auto entryState = juce::Result::ok();
    auto entryIndex = -1;

    if (! isPackage())
    {
        entryIndex = payload::findEntry (*owner->payloadZip, getArchivePath());

        if (entryIndex >= 0)
            entryState = owner->readPayloadEntry (entryIndex, block);
    }

    if (entryState.failed())
    {
        showEntryMissingOrDamaged (target);
    }
    else
    {
        if (! removeExistingTarget())
            return false;

        owner->showStatus ("Create File: " + target.getFullPathName());

        if (isPackage())
        {
            if (! createFolderAsking (target))
                return false;

            // A bundle that got any of its files counts as written, even
            // when the "Error" box below reports the rest.
            int filesWritten = 0;
            auto extracted = owner->extractPayloadFolder (getArchivePath(), target, &filesWritten);
            written = filesWritten > 0;

            if (extracted.failed())
                showInformation ("Error", "Could not create:\n" + target.getFullPathName() + "\n" + extracted.getErrorMessage());

            // chmod would reach a link's target.
            if (! target.isSymbolicLink())
                target.setReadOnly (true, false);
        }
        else if (entryIndex < 0)
        {
            showEntryMissingOrDamaged (target);
        }
        else
        {
            if (! retryAsking ([&]
                               { return written = writeWholeFile (target, block.getData(), block.getSize()); },
                               [&]
                               { return "Please close all running applications. Could not create the file:\n" + target.getFullPathName(); }))
                return false;
        }
    }

    // A row that wrote nothing is not reported as installed, and its folder
    // is not remembered as where the product lies.
    if (! written)
    {
        statusText = "not installed";
        repaint();
        return true;
    }

    owner->settings.setValue (getProductLocationKey(), folder.getFullPathName());
    owner->settings.setValue (getGenericLocationKey(), folder.getFullPathName());

    finish();
    return true;
}
