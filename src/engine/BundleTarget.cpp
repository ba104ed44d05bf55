#include "engine/BundleTarget.h"

#include "engine/ArchiveFolderExtraction.h"
#include "payload/SupportErrorNumber.h"
#include "platform/Platform.h"

namespace
{
void showBundleEntryUnreadable (TargetQuestions& questions)
{
    questions.showInformation ("Internal Error", pleaseContactSupport (SupportErrorNumber::bundleEntryUnreadable));
}
} // namespace

BundleTarget::BundleTarget (payload::Archive& archiveToUse, TargetQuestions& questionsToUse, const Description& descriptionToUse)
    : TargetFiles (archiveToUse, questionsToUse, descriptionToUse)
{
}

bool BundleTarget::isInArchive() const
{
    return archive.contains (description.archivePath);
}

juce::int64 BundleTarget::getInstallSize() const
{
    return archive.getSize (description.archivePath);
}

juce::File BundleTarget::findLinkOnWritePaths (const juce::File& top, const juce::File& target) const
{
    return findLinkOnExtractionPaths (archive, description.archivePath, top, target);
}

TargetFiles::InstallOutcome BundleTarget::write (const Plan& plan, const juce::File& target)
{
    const auto& path = description.archivePath;

    // The archive's bundle is read once without writing it before an earlier
    // one is removed; only when there is one to lose, as this doubles the
    // reading.
    if (target.exists() && checkArchiveFolder (archive, path).failed())
    {
        showBundleEntryUnreadable (questions);
        return { Ending::notDone, false };
    }

    if (removeExisting (plan) == Ending::cancelled)
        return { Ending::cancelled, false };

    questions.showStatus ("Create File: " + target.getFullPathName());

    if (! createFolderAsking (target))
        return { Ending::cancelled, false };

    // Every problem in a box, a file that cannot be written put as the
    // question, the bar moving.
    struct Listener : ExtractionListener
    {
        explicit Listener (TargetQuestions& q) : questions (q) {}
        void entryUnreadable() override { showBundleEntryUnreadable (questions); }
        RetryIgnoreCancel fileNotWritten (const juce::File& file) override { return questions.askRetryIgnoreCancel (couldNotCreateFile (file)); }
        void bytesWritten (juce::int64 bytes) override { questions.onBytesWritten (bytes); }
        TargetQuestions& questions;
    } listener (questions);

    const auto extracted = extractArchiveFolder (archive, path, target, listener);

    if (extracted.result.failed() && ! extracted.cancelled)
        questions.showInformation ("Error", "Could not create:\n" + target.getFullPathName() + "\n" + extracted.result.getErrorMessage());

    // chmod would reach a link's target.
    if (! platform::isLink (target))
        target.setReadOnly (true, false);

    // A bundle counts as installed only with every entry written; one that
    // got some of its files is still stored, so that a later run finds it
    // and can remove it.
    const auto anyFileWritten = extracted.filesWritten > 0;

    if (extracted.cancelled)
        return { Ending::cancelled, anyFileWritten };

    return { extracted.isWhole() ? Ending::finished : Ending::notDone, anyFileWritten };
}
