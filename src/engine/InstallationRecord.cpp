#include "engine/InstallationRecord.h"

#include "engine/ArchiveFolderExtraction.h"
#include "engine/StagedEntryFile.h"
#include "payload/EntryPath.h"
#include "platform/Platform.h"

namespace engine
{
namespace
{
/** The first line: a record of another form is not taken for one. */
constexpr const char* header = "Kestrune installation record 1";

constexpr const char* recordSuffix = ".kestrune-record";

/** Does the record's first line say it is one, and is there a line after it? */
bool readHeader (juce::InputStream& in, bool& namesSomething)
{
    if (in.readNextLine() != header)
        return false;

    namesSomething = false;

    while (! in.isExhausted())
        if (in.readNextLine().isNotEmpty())
            return namesSomething = true;

    return true;
}
} // namespace

juce::File InstallationRecord::getFile (const juce::File& target)
{
    return target.getSiblingFile ("." + target.getFileName() + recordSuffix);
}

InstallationRecord InstallationRecord::read (const juce::File& target)
{
    InstallationRecord record;
    const auto file = getFile (target);

    if (platform::isLink (file))
    {
        record.state = State::refused;
        record.refusal = describeLinkRefusal ("read the installation record", file);
        return record;
    }

    // Buffered: lines are read a byte at a time, and a library's record has
    // tens of thousands.
    juce::FileInputStream stream (file);
    juce::BufferedInputStream in (stream, 1 << 16);

    if (! stream.openedOk() || in.readNextLine() != header)
        return record;

    record.state = State::read;

    while (! in.isExhausted())
    {
        const auto line = in.readNextLine();

        if (line.isEmpty())
            continue;

        const auto path = line.endsWithChar ('/') ? line.dropLastCharacters (1) : line;

        if (findNameProblem (path) != NameProblem::none)
        {
            record.state = State::refused;
            record.refusal = "Refused the installation record's path outside the folder: " + line;
            record.paths = {};
            return record;
        }

        record.paths.add (line);
    }

    return record;
}

bool InstallationRecord::write (platform::AnchoredFolder& folders, const juce::File& target, const RelativePaths& paths, const RelativePaths& more)
{
    const auto file = getFile (target);
    const auto temporary = StagedEntryFile::getUnusedSibling (target);
    auto written = false;

    if (auto stream = folders.createFile (temporary, true))
    {
        // Lines of a few bytes each, gathered into blocks of 64 KB: the
        // stream writes each call straight to the file.
        juce::MemoryOutputStream block;
        written = true;

        const auto writeBlock = [&]
        {
            written = stream->write (block.getData(), block.getDataSize()) && written;
            block.reset();
        };
        const auto add = [&] (const juce::String& line)
        {
            block << line << "\n";

            if (block.getDataSize() >= (1 << 16))
                writeBlock();
        };

        add (header);

        for (const auto& path : paths)
            add (path);

        for (const auto& path : more)
            if (! paths.contains (path))
                add (path);

        writeBlock();
        written = written && folders.inspect (temporary).size == stream->getPosition();
    }

    // The move replaces a link at the record's name rather than writing
    // through it.
    if (written && folders.moveFile (temporary, file))
        return true;

    folders.deleteFile (temporary);
    return false;
}

void InstallationRecord::remove (platform::AnchoredFolder& folders, const juce::File& target)
{
    folders.deleteFile (getFile (target));
}

bool InstallationRecord::namesNothing (const juce::File& target)
{
    const auto file = getFile (target);

    if (platform::isLink (file))
        return false;

    juce::FileInputStream in (file);
    juce::BufferedInputStream buffered (in, 4096);
    auto namesSomething = true;
    return in.openedOk() && readHeader (buffered, namesSomething) && ! namesSomething;
}
} // namespace engine
