#include "engine/StagedEntryFile.h"

#include "engine/DeleteTree.h"
#include "platform/Platform.h"

namespace engine
{
namespace
{
/** The part of the target's name that its temporary files carry: enough to
    tell whose they are, short enough to keep the name within the system's
    limit. */
juce::String nameStem (const juce::File& target)
{
    return target.getFileName().substring (0, 100);
}

/** Passes every write on and remembers one that did not store all its
    bytes: juce::FileOutputStream reports a short write (a volume that
    filled up in the middle of a block) only through write's result, not
    through its status. */
class WriteChecker : public juce::OutputStream
{
public:
    explicit WriteChecker (juce::OutputStream& destinationToUse) : destination (destinationToUse) {}

    bool write (const void* data, size_t numBytes) override
    {
        if (! destination.write (data, numBytes))
            failed = true;

        return ! failed;
    }

    void flush() override { destination.flush(); }
    juce::int64 getPosition() override { return destination.getPosition(); }
    bool setPosition (juce::int64) override { return false; }

    bool failed = false;

private:
    juce::OutputStream& destination;
};
} // namespace

StagedEntryFile::StagedEntryFile (const juce::File& targetToUse)
    : target (targetToUse)
{
}

StagedEntryFile::~StagedEntryFile() = default; // the temporary file's destructor deletes it

StagedEntryFile::Outcome StagedEntryFile::stage (payload::Archive& archive, const juce::String& name, const std::function<void (juce::int64)>& onBlock)
{
    staged = false;
    size = 0;
    temporary = std::make_unique<juce::TemporaryFile> (target, getUnusedSibling (target));
    const auto file = temporary->getFile();
    auto entryState = juce::Result::ok();
    auto writeFailed = false;

    {
        // Unbuffered: each 64 KB block goes straight to the file, so that a
        // short write shows at once; and no flush, which would also force
        // every file to the disk before its move (FlushFileBuffers, fsync)
        // and took most of a library's writing time. What a killed run
        // wrote stays with the system either way.
        juce::FileOutputStream out (file, 0);

        if (! out.openedOk())
            return Outcome::writeFailed;

        platform::setHidden (file, true);
        WriteChecker checked (out);
        entryState = archive.streamEntry (name, &checked, [&] (juce::int64 bytes)
                                          {
                                              size = bytes;

                                              if (onBlock)
                                                  onBlock (bytes); });
        writeFailed = checked.failed || out.getStatus().failed();
    }

    // A failed write makes the entry's read fail as well: the disk is to
    // blame then, not the archive. The file's size tells what a write that
    // reported nothing did not store.
    if (writeFailed || (entryState.wasOk() && file.getSize() != size))
    {
        temporary.reset();
        return Outcome::writeFailed;
    }

    if (entryState.failed())
    {
        temporary.reset();
        return Outcome::unreadableEntry;
    }

    staged = true;
    return Outcome::staged;
}

bool StagedEntryFile::moveIntoPlace()
{
    if (! staged)
        return false;

    // The move keeps the attribute: the plug-in must not arrive hidden.
    const auto file = temporary->getFile();
    platform::setHidden (file, false);

    // A few attempts, as TemporaryFile::overwriteTargetFileWithTemporary
    // makes them: a virus scanner may still be reading the new file.
    auto moved = false;

    for (int attempt = 0; attempt < 5 && ! (moved = platform::moveFileReplacing (file, target)); ++attempt)
        juce::Thread::sleep (100);

    if (! moved)
    {
        platform::setHidden (file, true);
        return false;
    }

    staged = false;
    temporary.reset();
    return true;
}

juce::File StagedEntryFile::getUnusedSibling (const juce::File& target, const char* suffix)
{
    auto& random = juce::Random::getSystemRandom();

    for (;;)
    {
        const auto file = target.getSiblingFile ("." + nameStem (target) + "." + juce::String::toHexString (random.nextInt()) + suffix);

        if (! file.exists() && ! platform::isLink (file))
            return file;
    }
}

juce::File StagedEntryFile::restoreMovedAside (const juce::File& target)
{
    if (target.exists() || platform::isLink (target) || ! target.getParentDirectory().isDirectory())
        return {};

    const auto pattern = "." + nameStem (target) + ".*" + asideSuffix;

    for (const auto& entry : juce::RangedDirectoryIterator (target.getParentDirectory(), false, pattern, juce::File::findFilesAndDirectories, juce::File::FollowSymlinks::no))
        if (const auto aside = entry.getFile(); aside.moveFileTo (target))
            return aside;

    return {};
}

void StagedEntryFile::removeLeftovers (const juce::File& target)
{
    if (platform::isLink (target))
        return;

    const auto folder = target.getParentDirectory();

    if (! folder.isDirectory())
        return;

    // Beside the target: its temporary files, a bundle written beside it,
    // and an earlier bundle moved aside for the new one.
    const auto beside = "." + nameStem (target) + ".*";
    restoreMovedAside (target);

    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, beside + asideSuffix, juce::File::findFilesAndDirectories, juce::File::FollowSymlinks::no))
        deleteTree (entry.getFile());

    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, beside + temporarySuffix, juce::File::findFilesAndDirectories, juce::File::FollowSymlinks::no))
        deleteTree (entry.getFile());

    // Below a library updated in place: its files' temporary files.
    if (target.isDirectory())
        for (const auto& entry : juce::RangedDirectoryIterator (target, true, juce::String (".*") + temporarySuffix, juce::File::findFiles, juce::File::FollowSymlinks::no))
            deleteTree (entry.getFile());
}
} // namespace engine
