#include "engine/InstallationRecord.h"

#include "engine/ArchiveFolderExtraction.h"
#include "engine/StagedEntryFile.h"
#include "payload/EntryPath.h"
#include "platform/Platform.h"

#include <cstring>
#include <string>

namespace engine
{
namespace
{
/** The first line of a record of the first form: paths alone, one a line. */
constexpr const char* firstFormHeader = "Kestrune installation record 1";

/** The first line of a record of this form: a line for each path
        file <size> <time or -> <path>
        link <path>
        folder <path>/
    and last, "end <number of paths> <checksum of every byte before>". */
constexpr const char* header = "Kestrune installation record 2";

constexpr const char* recordSuffix = ".kestrune-record";

/** FNV-1a over 64 bits: tells a record damaged or cut short, cheaply. It is
    not meant to stop someone who rewrites the record: what a removal deletes
    is still compared with the disk, and paths leaving the folder are still
    refused. */
class Checksum
{
public:
    void add (const char* bytes, size_t size)
    {
        for (size_t i = 0; i < size; ++i)
            value = (value ^ (juce::uint8) bytes[i]) * 1099511628211ull;
    }

    juce::String toString() const { return juce::String::toHexString ((juce::int64) value).paddedLeft ('0', 16); }

private:
    juce::uint64 value = 14695981039346656037ull;
};

/** A record's lines, read in blocks: a line longer than the longest a
    record has is given up on once that much of it is read, not read whole. */
class LineReader
{
public:
    explicit LineReader (juce::InputStream& stream) : in (stream) {}

    enum class Got
    {
        line, // ended by '\n'
        lastLine, // what follows the last '\n', not empty
        end,
        tooLong
    };

    Got next (std::string& line)
    {
        line.clear();

        for (;;)
        {
            if (position == filled)
            {
                filled = juce::jmax (0, in.read (buffer, (int) sizeof (buffer)));
                position = 0;

                if (filled == 0)
                    return line.empty() ? Got::end : Got::lastLine;
            }

            const auto* start = buffer + position;
            const auto* newline = static_cast<const char*> (std::memchr (start, '\n', (size_t) (filled - position)));
            const auto length = (newline != nullptr ? newline : buffer + filled) - start;

            if ((juce::int64) line.size() + length > InstallationRecord::longestLine)
                return Got::tooLong;

            line.append (start, (size_t) length);
            position += (int) length;

            if (newline != nullptr)
            {
                ++position;
                return Got::line;
            }
        }
    }

private:
    juce::InputStream& in;
    char buffer[1 << 16];
    int filled = 0, position = 0;
};

/** UTF-8 without control characters: what a record's writer writes. */
bool isText (const std::string& line)
{
    for (auto c : line)
        if ((unsigned char) c < 0x20 || c == 0x7f)
            return false;

    return juce::CharPointer_UTF8::isValidString (line.data(), (int) line.size());
}

/** A number of up to 18 digits and nothing else. */
bool parseNumber (const std::string& text, juce::int64& number)
{
    if (text.empty() || text.size() > 18)
        return false;

    number = 0;

    for (auto c : text)
    {
        if (c < '0' || c > '9')
            return false;

        number = number * 10 + (c - '0');
    }

    return true;
}

/** Splits off what comes before the first space. */
bool takeWord (std::string& rest, std::string& word)
{
    const auto space = rest.find (' ');

    if (space == std::string::npos)
        return false;

    word = rest.substr (0, space);
    rest.erase (0, space + 1);
    return true;
}

/** A line as a box shows it: a few words, not a whole long line. */
juce::String shown (const std::string& line)
{
    const auto text = juce::String::fromUTF8 (line.data(), (int) juce::jmin<size_t> (line.size(), 200));
    return line.size() > 200 ? text + "..." : text;
}

/** One reading of a record: the lines in turn, each checked, the last one
    against all before it. The first refusal ends it. */
class Reading
{
public:
    Reading (juce::InputStream& in, const juce::File& targetToUse)
        : lines (in), target (targetToUse), file (InstallationRecord::getFile (targetToUse))
    {
    }

    InstallationRecord read()
    {
        const auto got = lines.next (line);

        if (line == std::string (firstFormHeader) + "\r")
            dropCarriageReturn();

        if (got == LineReader::Got::end)
            refuse ("it is empty");
        else if (got == LineReader::Got::tooLong || (line != header && line != firstFormHeader))
            refuse ("its first line is not that of an installation record");
        else if (line == header)
            readLines();
        else
            readFirstForm();

        return std::move (record);
    }

private:
    void readFirstForm()
    {
        record.state = InstallationRecord::State::read;

        for (;;)
        {
            const auto got = nextLine();

            dropCarriageReturn();

            if (got == LineReader::Got::end || ! checkText (got))
                return;

            if (line.empty())
                continue;

            const auto path = juce::String::fromUTF8 (line.data(), (int) line.size());

            if (! checkPath (path))
                return;

            record.paths.add (path);
        }
    }

    void readLines()
    {
        record.state = InstallationRecord::State::read;
        sum.add (line.data(), line.size());
        sum.add ("\n", 1);

        for (;;)
        {
            const auto got = nextLine();

            if (got == LineReader::Got::end || got == LineReader::Got::lastLine)
                return refuse ("it ends before its last line: it was cut short");

            if (! checkText (got))
                return;

            if (line.rfind ("end ", 0) == 0)
                return readLastLine();

            sum.add (line.data(), line.size());
            sum.add ("\n", 1);

            if (! readPathLine())
                return;
        }
    }

    /** Records of the first form were read with "\r\n" taken for a line's
        end, as text files edited under Windows have. */
    void dropCarriageReturn()
    {
        if (! line.empty() && line.back() == '\r')
            line.pop_back();
    }

    bool checkText (LineReader::Got got)
    {
        if (lineNumber > InstallationRecord::mostLines)
            refuse ("it has more than " + juce::String (InstallationRecord::mostLines) + " lines");
        else if (got == LineReader::Got::tooLong)
            refuseLine ("is longer than " + juce::String (InstallationRecord::longestLine) + " bytes");
        else if (! isText (line))
            refuseLine ("is not text");
        else
            return true;

        return false;
    }

    /** "file", "link" or "folder" and its path. */
    bool readPathLine()
    {
        auto rest = line;
        std::string kind, size, time;
        InstallationRecord::Written written;
        auto wellFormed = takeWord (rest, kind);

        if (kind == "file")
        {
            written.kind = InstallationRecord::Written::Kind::file;
            wellFormed = takeWord (rest, size) && takeWord (rest, time) && parseNumber (size, written.size)
                         && (time == "-" || parseNumber (time, written.time));
        }
        else if (kind == "link")
        {
            written.kind = InstallationRecord::Written::Kind::link;
        }

        const auto path = juce::String::fromUTF8 (rest.data(), (int) rest.size());
        const auto isFolder = kind == "folder";

        if (! wellFormed || (! isFolder && written.kind == InstallationRecord::Written::Kind::none)
            || path.endsWithChar ('/') != isFolder)
        {
            refuseLine ("is not a line of an installation record: " + shown (line));
            return false;
        }

        if (! checkPath (path))
            return false;

        ++count;

        if (record.paths.add (path))
        {
            record.written.push_back (written);
            return true;
        }

        // Named twice by a run killed during an update: the earlier
        // version's file or the new one, whichever lies there.
        auto& earlier = record.written[(size_t) record.paths.indexOf (path)];
        const auto lying = target.getChildFile (path);

        if (! earlier.isAt (lying) && written.isAt (lying))
            earlier = written;

        return true;
    }

    void readLastLine()
    {
        auto rest = line.substr (4);
        std::string number;
        juce::int64 counted = 0;

        if (! takeWord (rest, number) || ! parseNumber (number, counted) || rest.size() != 16)
            refuseLine ("is not a line of an installation record: " + shown (line));
        else if (counted != count)
            refuse ("its last line counts " + juce::String (counted) + " paths, but it names " + juce::String (count));
        else if (juce::String (rest) != sum.toString())
            refuse ("its checksum does not match what it holds: it was damaged or changed");
        else if (nextLine() != LineReader::Got::end)
            refuse ("it goes on after its last line");
    }

    /** A path that names a place in the folder, as the extraction would
        write it; else the record is refused. */
    bool checkPath (const juce::String& path)
    {
        const auto problem = findNameProblem (path.endsWithChar ('/') ? path.dropLastCharacters (1) : path);

        if (problem == NameProblem::leavesFolder)
            refuseWith ("Refused the installation record's path outside the folder: " + shown (path.toStdString()));
        else if (problem != NameProblem::none)
            refuseWith ("Refused the installation record's path " + shown (path.toStdString()) + ": it " + describe (problem));

        return problem == NameProblem::none;
    }

    LineReader::Got nextLine()
    {
        ++lineNumber;
        return lines.next (line);
    }

    void refuseLine (const juce::String& what)
    {
        refuse ("line " + juce::String (lineNumber) + " " + what);
    }

    void refuse (const juce::String& what)
    {
        refuseWith ("Refused the installation record " + file.getFullPathName() + ": " + what);
    }

    void refuseWith (const juce::String& refusal)
    {
        record = {};
        record.state = InstallationRecord::State::refused;
        record.refusal = refusal;
    }

    LineReader lines;
    const juce::File target, file;
    std::string line;
    int lineNumber = 1;
    juce::int64 count = 0;
    Checksum sum;
    InstallationRecord record;
};
} // namespace

InstallationRecord::Written InstallationRecord::Written::of (const juce::File& file)
{
    Written there;
    const auto facts = platform::getFileFacts (file);

    if (facts.kind == platform::FileFacts::Kind::link)
    {
        there.kind = Kind::link;
    }
    else if (facts.kind == platform::FileFacts::Kind::file)
    {
        there.kind = Kind::file;
        there.size = facts.size;
        there.time = facts.modified;
    }

    return there;
}

bool InstallationRecord::Written::isAt (const juce::File& file) const
{
    const auto there = of (file);

    if (kind == Kind::none || there.kind != kind)
        return false;

    return kind == Kind::link || (there.size == size && (time == timeNotKnown || there.time == time));
}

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

    // Only a folder without a record is one made before records were kept:
    // anything else at the record's name is no record, and refused.
    if (! file.exists())
        return record;

    juce::FileInputStream in (file);

    if (file.isDirectory() || ! in.openedOk())
    {
        record.state = State::refused;
        record.refusal = "Refused the installation record " + file.getFullPathName() + ": "
                         + (file.isDirectory() ? juce::String ("it is a folder") : "it cannot be read (" + in.getStatus().getErrorMessage() + ")");
        return record;
    }

    return readFrom (in, target);
}

InstallationRecord InstallationRecord::readFrom (juce::InputStream& in, const juce::File& target)
{
    return Reading (in, target).read();
}

juce::Result InstallationRecord::write (platform::AnchoredFolder& folders, const juce::File& target, const std::function<void (const AddLine&)>& lines)
{
    const auto file = getFile (target);
    const auto temporary = StagedEntryFile::getUnusedSibling (target);
    auto stream = folders.createFile (temporary, true);

    if (stream == nullptr)
        return juce::Result::fail ("The record could not be created.");

    // Lines of a few bytes each, gathered into blocks of 64 KB: the stream
    // writes each call straight to the file.
    juce::MemoryOutputStream block;
    auto written = true;
    Checksum sum;
    int count = 0;

    const auto writeBlock = [&]
    {
        written = stream->write (block.getData(), block.getDataSize()) && written;
        block.reset();
    };
    const auto put = [&] (const juce::String& text)
    {
        const auto bytes = text.getNumBytesAsUTF8();
        block.write (text.toRawUTF8(), bytes);
        sum.add (text.toRawUTF8(), bytes);

        if (block.getDataSize() >= (1 << 16))
            writeBlock();
    };

    put (juce::String (header) + "\n");

    lines ([&] (const juce::String& path, const Written& what)
           {
               if (path.endsWithChar ('/'))
                   put ("folder " + path + "\n");
               else if (what.kind == Written::Kind::link)
                   put ("link " + path + "\n");
               else if (what.kind == Written::Kind::file)
                   put ("file " + juce::String (what.size) + " "
                        + (what.time == Written::timeNotKnown ? juce::String ("-") : juce::String (what.time)) + " " + path + "\n");
               else
                   return;

               ++count; });

    block << "end " << count << " " << sum.toString() << "\n";
    writeBlock();

    auto result = juce::Result::ok();

    if (! written || folders.inspect (temporary).size != stream->getPosition())
        result = juce::Result::fail (stream->getErrorMessage().isNotEmpty() ? stream->getErrorMessage() : juce::String ("The record could not be written whole."));

    stream.reset();

    // The move replaces a link at the record's name rather than writing
    // through it.
    if (result.wasOk() && ! folders.moveFile (temporary, file))
        result = juce::Result::fail ("The earlier record could not be replaced.");

    if (result.failed())
        folders.deleteFile (temporary);

    return result;
}

void InstallationRecord::remove (platform::AnchoredFolder& folders, const juce::File& target)
{
    folders.deleteFile (getFile (target));
}

bool InstallationRecord::namesNothing (const juce::File& target)
{
    const auto file = getFile (target);

    if (platform::isLink (file) || ! file.existsAsFile())
        return false;

    // Its first lines tell; only a record that ends after its first line is
    // read whole, and that one is short.
    juce::FileInputStream in (file);
    LineReader lines (in);
    std::string line;

    if (! in.openedOk() || lines.next (line) != LineReader::Got::line || (line != header && line != firstFormHeader))
        return false;

    if (line == firstFormHeader)
    {
        for (auto got = lines.next (line); got != LineReader::Got::end; got = lines.next (line))
            if (got == LineReader::Got::tooLong || ! line.empty())
                return false;

        return true;
    }

    if (lines.next (line) != LineReader::Got::line || line.rfind ("end ", 0) != 0)
        return false;

    const auto record = read (target);
    return record.state == State::read && record.paths.isEmpty();
}
} // namespace engine
