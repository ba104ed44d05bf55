#include "payload/AppendedArchive.h"

namespace payload
{
namespace
{
/** Little-endian fields read at absolute positions; false once any read
    falls outside the file. */
class HeaderReader
{
public:
    explicit HeaderReader (juce::InputStream& sourceToRead) : source (sourceToRead) {}

    juce::uint64 get (juce::int64 position, int bytes)
    {
        juce::uint8 b[8] = {};

        if (position < 0 || ! source.setPosition (position) || source.read (b, bytes) != bytes)
        {
            ok = false;
            return 0;
        }

        juce::uint64 value = 0;

        for (int i = bytes; --i >= 0;)
            value = (value << 8) | b[i];

        return value;
    }

    bool ok = true;

private:
    juce::InputStream& source;
};

/** The end of the PE image, and where a certificate table starts (the file's end without one). */
juce::Range<juce::int64> findInPortableExecutable (HeaderReader& in, juce::int64 fileSize)
{
    const auto pe = (juce::int64) in.get (0x3c, 4);

    if (in.get (pe, 4) != 0x00004550u) // "PE\0\0"
        return {};

    const auto sections = (int) in.get (pe + 6, 2);
    const auto optionalHeader = pe + 24;
    const auto optionalHeaderSize = (juce::int64) in.get (pe + 20, 2);
    const auto magic = in.get (optionalHeader, 2);

    if (magic != 0x10b && magic != 0x20b)
        return {};

    // The data directories follow the fields of PE32 or PE32+; the fifth is
    // the certificate table, whose "address" is a file offset.
    const auto directories = optionalHeader + (magic == 0x10b ? 96 : 112);
    const auto directoryCount = in.get (directories - 4, 4);
    juce::int64 certificates = fileSize;

    if (const auto tableSize = directoryCount > 4 ? (juce::int64) in.get (directories + 4 * 8 + 4, 4) : 0; tableSize > 0)
    {
        certificates = (juce::int64) in.get (directories + 4 * 8, 4);

        if (certificates + tableSize > fileSize)
            return {};
    }

    juce::int64 imageEnd = 0;

    for (int i = 0; i < sections; ++i)
    {
        const auto header = optionalHeader + optionalHeaderSize + 40 * i;
        const auto rawSize = (juce::int64) in.get (header + 16, 4);

        if (rawSize > 0)
            imageEnd = juce::jmax (imageEnd, (juce::int64) in.get (header + 20, 4) + rawSize);
    }

    return { imageEnd, certificates };
}

/** The end of everything an ELF64 file's headers describe. */
juce::Range<juce::int64> findInElf (HeaderReader& in, juce::int64 fileSize)
{
    if (in.get (4, 1) != 2 || in.get (5, 1) != 1) // 64-bit, little-endian
        return {};

    const auto programHeaders = (juce::int64) in.get (0x20, 8);
    const auto sectionHeaders = (juce::int64) in.get (0x28, 8);
    const auto programHeaderSize = (juce::int64) in.get (0x36, 2);
    const auto programHeaderCount = (int) in.get (0x38, 2);
    const auto sectionHeaderSize = (juce::int64) in.get (0x3a, 2);
    const auto sectionHeaderCount = (int) in.get (0x3c, 2);
    auto end = juce::jmax (programHeaders + programHeaderSize * programHeaderCount, sectionHeaders + sectionHeaderSize * sectionHeaderCount);

    for (int i = 0; i < programHeaderCount && in.ok; ++i)
    {
        const auto header = programHeaders + programHeaderSize * i;
        end = juce::jmax (end, (juce::int64) (in.get (header + 8, 8) + in.get (header + 0x20, 8)));
    }

    for (int i = 0; i < sectionHeaderCount && in.ok; ++i)
    {
        const auto header = sectionHeaders + sectionHeaderSize * i;

        if (in.get (header + 4, 4) != 8) // SHT_NOBITS takes no room in the file
            end = juce::jmax (end, (juce::int64) (in.get (header + 0x18, 8) + in.get (header + 0x20, 8)));
    }

    return { end, fileSize };
}
} // namespace

juce::Range<juce::int64> AppendedArchive::find (juce::InputStream& executable)
{
    const auto fileSize = executable.getTotalLength();
    HeaderReader in (executable);
    juce::Range<juce::int64> found;

    if (in.get (0, 2) == 0x5a4d) // "MZ"
        found = findInPortableExecutable (in, fileSize);
    else if (in.get (0, 4) == 0x464c457fu) // "\x7f" "ELF"
        found = findInElf (in, fileSize);

    // Headers that point past the file, or a table before the image's end,
    // describe no archive.
    if (! in.ok || found.getStart() <= 0 || found.getStart() > found.getEnd() || found.getEnd() > fileSize)
        return {};

    return found;
}

std::unique_ptr<juce::InputStream> AppendedArchive::open (const juce::File& executable)
{
    auto file = std::make_unique<juce::FileInputStream> (executable);

    if (! file->openedOk())
        return std::make_unique<juce::MemoryInputStream> (nullptr, 0, false);

    const auto range = find (*file);
    return std::make_unique<juce::SubregionStream> (file.release(), range.getStart(), range.getLength(), true);
}
} // namespace payload
