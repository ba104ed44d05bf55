#pragma once

#include <juce_core/juce_core.h>

namespace payload
{
/** Where an installer carries its product archive: after the program in its
    own executable file. Kestrune.exe is the program (its PE image, up to the
    end of its last section's raw data), the archive, and, once signed, the
    certificate table, whose place the PE headers give; Linux executables
    carry it after their ELF sections alike. The archive is read from the
    file with 64-bit positions, never mapped: Windows maps an image of at
    most 4 GB, and a 32-bit process has far less room than that.
*/
class AppendedArchive
{
public:
    /** The bytes of `executable` between the program and a signature; an
        empty range when it is neither a PE nor a 64-bit ELF file, or its
        headers point outside it. */
    static juce::Range<juce::int64> find (juce::InputStream& executable);

    /** A stream over the archive appended to `executable`; empty when none
        is, or the file cannot be read. */
    static std::unique_ptr<juce::InputStream> open (const juce::File& executable);
};
} // namespace payload
