#include "engine/StagedEntryFile.h"

#include "payload/PayloadArchive.h"

StagedEntryFile::StagedEntryFile (const juce::File& targetToUse)
    : target (targetToUse)
{
}

StagedEntryFile::~StagedEntryFile() = default; // the temporary file's destructor deletes it

StagedEntryFile::Outcome StagedEntryFile::stage (juce::ZipFile& zip, const std::vector<juce::uint32>& recordedCrcs, int index, const std::function<void (juce::int64)>& onBlock)
{
    staged = false;
    size = 0;
    temporary = std::make_unique<juce::TemporaryFile> (target, juce::TemporaryFile::useHiddenFile);
    const auto file = temporary->getFile();
    auto entryState = juce::Result::ok();
    auto written = false;

    {
        juce::FileOutputStream out (file);

        if (! out.openedOk())
            return Outcome::writeFailed;

        entryState = payload::streamEntry (zip, recordedCrcs, index, &out, [&] (juce::int64 bytes)
                                           {
                                               size = bytes;

                                               if (onBlock)
                                                   onBlock (bytes); });
        out.flush();
        written = out.getStatus().wasOk();
    }

    // A failed write makes the entry's read fail as well: the disk is to
    // blame then, not the archive. A short write is not reported as an error
    // by the stream, so the file's size is checked too.
    if (! written || (entryState.wasOk() && file.getSize() != size))
    {
        temporary.reset();
        return Outcome::writeFailed;
    }

    if (entryState.failed())
    {
        temporary.reset();
        return Outcome::unreadableEntry;
    }

    if (size == 0)
        temporary.reset();

    staged = true;
    return Outcome::staged;
}

bool StagedEntryFile::moveIntoPlace()
{
    if (! staged)
        return false;

    if (temporary == nullptr)
        return target.deleteFile(); // an entry without bytes creates no file

    if (! temporary->overwriteTargetFileWithTemporary())
        return false;

    staged = false;
    temporary.reset();
    return true;
}
