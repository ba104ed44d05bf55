#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace payload
{
/** One thing wrong with a product archive: the entry it concerns (the
    archive's own name stands for the archive as a whole) and what is wrong.
    A note tells of something the installer copes with: it does not fail the
    check. */
struct ArchiveProblem
{
    enum class Kind
    {
        problem,
        note
    };

    juce::String entry;
    juce::String problem;
    Kind kind = Kind::problem;
};

/** The largest installer that Windows starts: it cannot create the image
    section of an .exe of 4 GB or more, and installers stop a little below. */
constexpr juce::int64 maximumInstallerBytes = 4200000000;

/** The room that the program in front of the archive and a signature after
    it may take in an installer; the release tests hold the program to it. */
constexpr juce::int64 programAndSignatureBytes = 6000000;

/** The largest product archive an installer carries. */
constexpr juce::int64 maximumArchiveBytes = maximumInstallerBytes - programAndSignatureBytes;

/** Everything in a product archive that would make an installer built from
    it stop, install a broken product or write where it must not, judged as
    the installer reads the archive. Run by the build before the archive is
    appended to an installer, so that a vendor sees it rather than a customer. Needs only
    juce_core, so the check also runs where the GUI cannot be built.
    `archive` must be seekable; it is read where it lies, never whole.
*/
std::vector<ArchiveProblem> checkProductArchive (std::unique_ptr<juce::InputStream> archive, const juce::String& archiveName);
} // namespace payload
