#include "engine/StagedEntryFile.h"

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
    bytes: the stream reports a short write (a volume that filled up in the
    middle of a block) only through write's result. */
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

StagedEntryFile::StagedEntryFile (platform::AnchoredFolder& foldersToUse, const juce::File& targetToUse)
    : folders (foldersToUse), target (targetToUse)
{
}

StagedEntryFile::~StagedEntryFile()
{
    discard();
}

void StagedEntryFile::discard()
{
    if (temporary != juce::File())
        folders.deleteFile (temporary);

    temporary = juce::File();
}

StagedEntryFile::Outcome StagedEntryFile::stage (payload::Archive& archive, const juce::String& name, const std::function<void (juce::int64)>& onBlock)
{
    discard();
    staged = false;
    size = 0;
    linkMet = juce::File();
    auto entryState = juce::Result::ok();
    auto writeFailed = false;

    {
        // A new file, created through the folder's handles: nothing that a
        // link planted at its name or above it points to is opened. Each
        // 64 KB block goes straight to the file, so that a short write shows
        // at once; and no flush, which would also force every file to the
        // disk before its move (FlushFileBuffers, fsync) and took most of a
        // library's writing time. What a killed run wrote stays with the
        // system either way.
        std::unique_ptr<juce::OutputStream> out;

        for (int attempt = 0; out == nullptr && attempt < 4; ++attempt)
        {
            const auto file = getUnusedSibling (target);
            out = folders.createFile (file, true);

            if (out != nullptr)
                temporary = file;
            else if (folders.getLinkMet() != juce::File())
                break;
        }

        if (out == nullptr)
        {
            linkMet = folders.getLinkMet();
            return Outcome::writeFailed;
        }

        WriteChecker checked (*out);
        entryState = archive.streamEntry (name, &checked, [&] (juce::int64 bytes)
                                          {
                                              size = bytes;

                                              if (onBlock)
                                                  onBlock (bytes); });
        // Every byte the stream took was stored: it writes each block
        // whole or fails.
        writeFailed = checked.failed || (entryState.wasOk() && out->getPosition() != size);
    }

    // A failed write makes the entry's read fail as well: the disk is to
    // blame then, not the archive.
    if (writeFailed)
    {
        linkMet = folders.getLinkMet();
        discard();
        return Outcome::writeFailed;
    }

    if (entryState.failed())
    {
        discard();
        return Outcome::unreadableEntry;
    }

    staged = true;
    return Outcome::staged;
}

bool StagedEntryFile::moveIntoPlace()
{
    if (! staged)
        return false;

    linkMet = juce::File();

    // The move keeps the attribute: the plug-in must not arrive hidden. One
    // rename over the target, which leaves nothing else behind; a few
    // attempts, as a virus scanner may still be reading the new file.
    auto moved = false;

    for (int attempt = 0; attempt < 5 && ! (moved = folders.moveFile (temporary, target, true)); ++attempt)
    {
        if ((linkMet = folders.getLinkMet()) != juce::File())
            break;

        juce::Thread::sleep (100);
    }

    if (! moved)
        return false;

    staged = false;
    temporary = juce::File();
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

juce::File StagedEntryFile::restoreMovedAside (platform::AnchoredFolder& folders, const juce::File& target)
{
    if (folders.inspect (target).kind != platform::AnchoredFolder::Kind::missing || ! target.getParentDirectory().isDirectory())
        return {};

    const auto pattern = "." + nameStem (target) + ".*" + asideSuffix;

    for (const auto& entry : juce::RangedDirectoryIterator (target.getParentDirectory(), false, pattern, juce::File::findFilesAndDirectories, juce::File::FollowSymlinks::no))
        if (const auto aside = entry.getFile(); folders.moveFile (aside, target))
            return aside;

    return {};
}

void StagedEntryFile::removeLeftovers (platform::AnchoredFolder& folders, const juce::File& target)
{
    if (folders.inspect (target).kind == platform::AnchoredFolder::Kind::link)
        return;

    const auto folder = target.getParentDirectory();

    if (! folder.isDirectory())
        return;

    // Beside the target: its temporary files, a bundle written beside it,
    // and an earlier bundle moved aside for the new one.
    const auto beside = "." + nameStem (target) + ".*";
    restoreMovedAside (folders, target);

    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, beside + asideSuffix, juce::File::findFilesAndDirectories, juce::File::FollowSymlinks::no))
        folders.deleteTree (entry.getFile());

    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, beside + temporarySuffix, juce::File::findFilesAndDirectories, juce::File::FollowSymlinks::no))
        folders.deleteTree (entry.getFile());

    // Below a library updated in place: its files' temporary files.
    if (target.isDirectory())
        for (const auto& entry : juce::RangedDirectoryIterator (target, true, juce::String (".*") + temporarySuffix, juce::File::findFiles, juce::File::FollowSymlinks::no))
            folders.deleteTree (entry.getFile());
}
} // namespace engine
