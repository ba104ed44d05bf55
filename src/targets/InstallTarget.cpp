// Writing one row's file or bundle.

#include "engine/ArchiveFolderExtraction.h"
#include "engine/StagedEntryFile.h"
#include "payload/SupportErrorNumber.h"
#include "platform/Platform.h"
#include "targets/AskRetryIgnoreCancel.h"
#include "targets/PluginLocationInstaller.h"

namespace
{
void showEntryMissingOrDamaged (const juce::File& target)
{
    showInformation ("Internal Error", pleaseContactSupport (SupportErrorNumber::entryMissingOrDamaged) + "\n" + target.getFullPathName());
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

juce::String couldNotCreateFile (const juce::File& target)
{
    return "Please close all running applications. Could not create the file:\n" + target.getFullPathName();
}

/** A bundle's extraction as the user sees it: every problem in a box, a
    file that cannot be written put as the question, the bar moving. */
class RowExtraction : public ExtractionListener
{
public:
    explicit RowExtraction (RowOwner& ownerToUse) : owner (ownerToUse) {}

    void entryUnreadable() override { showBundleEntryUnreadable(); }
    RetryIgnoreCancel fileNotWritten (const juce::File& file) override { return askRetryIgnoreCancel (couldNotCreateFile (file)); }
    void bytesWritten (juce::int64 bytes) override { owner.onBytesWritten (bytes); }

private:
    RowOwner& owner;
};
} // namespace

bool RowOwner::PluginLocationInstaller::installTarget()
{
    written = false;
    anyFileWritten = false;

    if (! plan.ticked)
        return true;

    const auto folder = plan.folder;
    const auto target = folder.getChildFile (getFileName());

    // Removing or writing through a link would reach wherever it points: a
    // junction planted in a folder that users may write to would have an
    // elevated run delete or write there. Such a row is refused whole.
    const auto top = getTopCheckedForLinks();
    const auto link = isPackage() ? findLinkOnExtractionPaths (*owner->archive, getArchivePath(), top, target)
                                  : findLinkOnPath (top, target);

    if (link != juce::File())
    {
        showInformation ("Error", "Could not create:\n" + target.getFullPathName() + "\n" + describeLinkRefusal (link, true));
        return endNotInstalled();
    }

    StagedEntryFile::removeLeftovers (target);

    if (! folder.isDirectory())
    {
        owner->showStatus ("Create Path: " + folder.getFullPathName());

        if (! createFolderAsking (folder))
            return false;
    }

    // A single file is decompressed and checked beside its place before
    // anything is removed, so that a damaged archive entry or a full volume
    // leaves the earlier installation as it was.
    StagedEntryFile staged (target);
    auto entryFound = false;
    auto unreadable = false;
    const auto onBlock = [this] (juce::int64 bytes)
    { owner->onBytesWritten (bytes); };

    // "Retry" decompresses again.
    const auto stageAsking = [&]
    {
        return retryAsking ([&]
                            {
                                const auto outcome = staged.stage (*owner->archive, getArchivePath(), onBlock);
                                unreadable = outcome == StagedEntryFile::Outcome::unreadableEntry;
                                return outcome != StagedEntryFile::Outcome::writeFailed; },
                            [&]
                            { return couldNotCreateFile (target); });
    };

    if (! isPackage())
    {
        entryFound = owner->archive->findEntry (getArchivePath()) >= 0;

        if (entryFound && ! stageAsking())
            return false;
    }
    else if (target.exists())
    {
        // The same for a bundle, by reading it once without writing; only
        // when there is an earlier one to lose, as this doubles the reading.
        if (checkArchiveFolder (*owner->archive, getArchivePath()).failed())
        {
            showBundleEntryUnreadable();
            return endNotInstalled();
        }
    }

    if (unreadable)
    {
        showEntryMissingOrDamaged (target);
    }
    else if (! isPackage() && entryFound && ! staged.isStaged())
    {
        // "Ignore" on a failed write: nothing is removed or written.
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

            // A bundle counts as installed only with every entry written; one
            // that got some of its files is still remembered, so that a later
            // run finds it and can remove it.
            RowExtraction listener (*owner);
            const auto extracted = extractArchiveFolder (*owner->archive, getArchivePath(), target, listener);
            anyFileWritten = extracted.filesWritten > 0;
            written = extracted.isWhole();

            if (extracted.result.failed() && ! extracted.cancelled)
                showInformation ("Error", "Could not create:\n" + target.getFullPathName() + "\n" + extracted.result.getErrorMessage());

            // chmod would reach a link's target.
            if (! platform::isLink (target))
                target.setReadOnly (true, false);

            if (extracted.cancelled)
                return rememberFolderAndEnd (false);
        }
        else if (! entryFound)
        {
            showEntryMissingOrDamaged (target);
        }
        else
        {
            // A failed move keeps the staged file for "Retry"; one that is
            // gone by then is decompressed again.
            if (! retryAsking ([&]
                               {
                                   if (! staged.isStaged()
                                       && staged.stage (*owner->archive, getArchivePath(), onBlock) != StagedEntryFile::Outcome::staged)
                                       return false;

                                   return written = staged.moveIntoPlace(); },
                               [&]
                               { return couldNotCreateFile (target); }))
                return false;

            anyFileWritten = written;
        }
    }

    return rememberFolderAndEnd (true);
}

bool RowOwner::PluginLocationInstaller::rememberFolderAndEnd (bool goOn)
{
    // A row that wrote nothing has its folder not remembered as where the
    // product lies.
    if (anyFileWritten)
    {
        owner->settings.setValue (getProductLocationKey(), plan.folder.getFullPathName());
        owner->settings.setValue (getGenericLocationKey(), plan.folder.getFullPathName());
    }

    if (! goOn)
        return false;

    if (! written)
        return endNotInstalled();

    finish();
    return true;
}

juce::File RowOwner::PluginLocationInstaller::getTopCheckedForLinks()
{
    return plan.folder;
}

bool RowOwner::PluginLocationInstaller::endNotInstalled()
{
    statusText = "not installed";
    repaint();
    return true;
}

void RowOwner::PluginLocationInstaller::endNotRemoved()
{
    statusText = "not removed";
    repaint();
}
