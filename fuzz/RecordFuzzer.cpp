// libFuzzer harness: arbitrary bytes as an installation record, which lies in
// the library's folder where any user may write. Aborts when a record is
// taken whose paths would leave its folder or that Windows would write under
// another name, when what is taken does not survive being written and read
// again, when a refusal is longer than a box holds, and when a line without
// an end is read far past the longest a record has. The sanitizers stop it
// at any memory fault or undefined behaviour. See tools/fuzz.sh.
//
// The first byte is not the record's: from 0xF0 up, the record's last byte
// follows it again, (first byte - 0xEF) x 32 MiB times, so that a seed of a
// few bytes stands for a line of hundreds of megabytes without an end.

#include "engine/InstallationRecord.h"
#include "payload/EntryPath.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace engine;

namespace
{
/** The record's bytes, then its last byte repeated; remembers how far it
    was read. */
class RepeatingStream : public juce::InputStream
{
public:
    RepeatingStream (const juce::uint8* bytes, size_t size, juce::int64 repeats)
        : data (bytes), dataSize ((juce::int64) size), total ((juce::int64) size + (size > 0 ? repeats : 0))
    {
    }

    juce::int64 getTotalLength() override { return total; }
    bool isExhausted() override { return position >= total; }
    juce::int64 getPosition() override { return position; }

    bool setPosition (juce::int64 newPosition) override
    {
        position = juce::jlimit ((juce::int64) 0, total, newPosition);
        return true;
    }

    int read (void* destination, int maxBytes) override
    {
        const auto count = (int) juce::jmin ((juce::int64) maxBytes, total - position);
        auto* out = static_cast<char*> (destination);

        for (int i = 0; i < count;)
        {
            if (position < dataSize)
            {
                const auto n = (int) juce::jmin ((juce::int64) (count - i), dataSize - position);
                std::memcpy (out + i, data + position, (size_t) n);
                i += n;
                position += n;
            }
            else
            {
                std::memset (out + i, data[dataSize - 1], (size_t) (count - i));
                position += count - i;
                i = count;
            }
        }

        return count;
    }

    const juce::uint8* data;
    const juce::int64 dataSize, total;
    juce::int64 position = 0;
};

[[noreturn]] void fail (const char* what, const juce::String& detail)
{
    std::fprintf (stderr, "\n*** %s: %s\n", what, detail.substring (0, 300).toRawUTF8());
    std::abort();
}

/** The library folder whose record is read, on /dev/shm when there is one;
    a record taken is written back beside it. */
juce::File getTarget()
{
    static const auto target = []
    {
        const juce::File shm ("/dev/shm");
        const auto base = shm.isDirectory() ? shm : juce::File::getSpecialLocation (juce::File::tempDirectory);
        const auto folder = base.getChildFile ("kestrune-record-fuzz-" + juce::String ((int) ::getpid()));
        folder.createDirectory();
        return folder.getChildFile ("Library.Lumetra");
    }();
    return target;
}

void checkTaken (const InstallationRecord& record, const juce::File& target)
{
    if (! record.written.empty() && record.written.size() != (size_t) record.paths.size())
        fail ("a record taken with fewer or more files than paths", juce::String (record.paths.size()));

    for (const auto& path : record.paths)
    {
        const auto bare = path.endsWithChar ('/') ? path.dropLastCharacters (1) : path;

        if (findNameProblem (bare) != NameProblem::none || ! target.getChildFile (path).isAChildOf (target))
            fail ("a record taken with a path it should refuse", path);
    }

    // A record of this form is written as it was read, and read back the same.
    if (record.written.empty() && ! record.paths.isEmpty())
        return;

    platform::AnchoredFolder folders (target.getParentDirectory());
    const auto written = InstallationRecord::write (folders, target, [&] (const InstallationRecord::AddLine& add)
                                                    {
                                                        for (int i = 0; i < record.paths.size(); ++i)
                                                            add (record.paths[i], record.written[(size_t) i]); });

    if (written.failed())
        fail ("a record taken that cannot be written again", written.getErrorMessage());

    const auto again = InstallationRecord::read (target);

    if (again.state != InstallationRecord::State::read || again.paths.size() != record.paths.size())
        fail ("a record written again that reads otherwise", again.refusal);

    InstallationRecord::remove (folders, target);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const juce::uint8* data, size_t size);

extern "C" int LLVMFuzzerTestOneInput (const juce::uint8* data, size_t size)
{
    if (size == 0)
        return 0;

    const auto repeats = data[0] >= 0xf0 ? (juce::int64) (data[0] - 0xef) << 25 : 0;
    RepeatingStream stream (data + 1, size - 1, repeats);
    const auto target = getTarget();
    const auto record = InstallationRecord::readFrom (stream, target);

    if (record.state == InstallationRecord::State::read)
        checkTaken (record, target);
    else if (record.refusal.isEmpty() || record.refusal.length() > 1000)
        fail ("a refusal that a box cannot show", juce::String (record.refusal.length()) + " characters");

    // A line without an end is given up on once it is longer than any
    // record's: not read whole.
    const auto readAtMost = (juce::int64) size + InstallationRecord::longestLine + (1 << 16);

    if (repeats > 0 && data[size - 1] != '\n' && stream.position > readAtMost)
        fail ("a line without an end read past the longest a record has", juce::String (stream.position) + " bytes");

    return 0;
}
