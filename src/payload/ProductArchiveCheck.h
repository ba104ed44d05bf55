#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace payload
{
/** One thing wrong with a product archive: the entry it concerns (the
    archive's own name stands for the archive as a whole) and what is wrong. */
struct ArchiveProblem
{
    juce::String entry;
    juce::String problem;
};

/** The largest product archive an installer carries. The archive lies in the
    32-bit program's image, which must fit its address space beside the
    system's own mappings: under Wine on machines whose kernel runs no
    32-bit programs (QEMU's user mode), an image above about 1.06 GB does not
    start at all. */
constexpr juce::int64 maximumArchiveBytes = 1000000000;

/** Everything in a product archive that would make an installer built from
    it stop, install a broken product or write where it must not, judged as
    the installer reads the archive. Run by the build before the archive is
    embedded, so that a vendor sees it rather than a customer. Needs only
    juce_core, so the check also runs where the GUI cannot be built.
    `archive` must be seekable; it is read where it lies, never whole.
*/
std::vector<ArchiveProblem> checkProductArchive (std::unique_ptr<juce::InputStream> archive, const juce::String& archiveName);
} // namespace payload
