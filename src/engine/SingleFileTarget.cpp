/*
 * Installs one file in two phases: the archive entry is first staged in a temporary file beside
 * the target, then the existing installation is removed and the staged file moved into place. Each
 * phase runs under retryAsking, whose callback returns true for whatever needs no question, so the
 * code after it has to sort out which outcome it was.
 */
#include "engine/SingleFileTarget.h"

#include "engine/ArchiveFolderExtraction.h"
#include "engine/StagedEntryFile.h"
#include "payload/SupportErrorNumber.h"

namespace engine
{
SingleFileTarget::SingleFileTarget (payload::Archive& archiveToUse, TargetQuestions& questionsToUse, const Description& descriptionToUse)
    : TargetFiles (archiveToUse, questionsToUse, descriptionToUse)
{
}

juce::File SingleFileTarget::findLinkOnWritePaths (const juce::File& top, const juce::File& target) const
{
    return findLinkOnPath (top, target);
}

TargetFiles::InstallOutcome SingleFileTarget::write (const Plan& plan, const juce::File& target)
{
    const auto& path = description.archivePath;
    const auto found = archive.findEntry (path) >= 0;
    // Its destructor deletes a temporary file that was not moved, so the early returns below need
    // no cleanup of their own.
    StagedEntryFile staged (folders(), target);
    auto unreadable = false;
    const auto stage = [&]
    {
        return staged.stage (archive, path, [this] (juce::int64 bytes)
                             { questions.onBytesWritten (bytes); });
    };
    const auto entryMissingOrDamaged = [&]
    {
        questions.showInformation ("Internal Error", pleaseContactSupport (SupportErrorNumber::entryMissingOrDamaged) + "\n" + target.getFullPathName());
        return InstallOutcome { Ending::notDone, false };
    };

    // "Retry" decompresses again.
    if (found && ! questions.retryAsking ([&]
                                          {
                                              // Only a plain write failure leads to the question.
                                              // An unreadable entry or a met link ends the loop as
                                              // if it had succeeded, since another try is not
                                              // offered for them, and both are handled below.
                                              const auto outcome = stage();
                                              unreadable = outcome == StagedEntryFile::Outcome::unreadableEntry;
                                              return outcome != StagedEntryFile::Outcome::writeFailed || linkWasMet (staged.getLinkMet()); },
                                          [&]
                                          { return couldNotCreateFile (target); }))
        return { Ending::cancelled, false };

    if (linkWasMet (staged.getLinkMet()))
        return { refuseAtLinkMet (true, target), false };

    if (unreadable)
        return entryMissingOrDamaged();

    // "Ignore" on a failed write: nothing is removed or written.
    if (found && ! staged.isStaged())
        return { Ending::notDone, false };

    // Comes after staging, as from here on the earlier installation may be gone.
    if (removeExisting (plan) == Ending::cancelled)
        return { Ending::cancelled, false };

    questions.showStatus ("Create File: " + target.getFullPathName());

    if (! found)
        return entryMissingOrDamaged();

    // A failed move keeps the staged file for "Retry"; one that is gone by
    // then is decompressed again.
    auto written = false;

    if (! questions.retryAsking ([&]
                                 {
                                     if (! staged.isStaged() && stage() != StagedEntryFile::Outcome::staged)
                                         return linkWasMet (staged.getLinkMet());

                                     // A met link also returns true, so written, set by the move
                                     // alone, tells the two apart afterwards.
                                     return (written = staged.moveIntoPlace()) || linkWasMet (staged.getLinkMet()); },
                                 [&]
                                 { return couldNotCreateFile (target); }))
        return { Ending::cancelled, false };

    if (linkWasMet (staged.getLinkMet()))
        return { refuseAtLinkMet (true, target), false };

    // After "Ignore" written is still false and the row ends as notDone.
    return { written ? Ending::finished : Ending::notDone, written };
}
} // namespace engine
