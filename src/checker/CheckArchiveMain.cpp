// kestrune-check-archive <product.zip>: the vendor's check of a product
// archive before it is appended to an installer. One line per problem, "<entry>: <problem>".

#include "payload/ProductArchiveCheck.h"

#include <iostream>

/** The checker's exit status. The build, tools/make-installer.sh and
    vendors' own scripts test these numbers, so they never change. */
enum CheckStatus
{
    archiveFine = 0,
    archiveHasProblems = 1,
    archiveUnreadable = 2 // also a wrong command line
};

int main (int argc, char* argv[])
{
    if (argc != 2)
    {
        std::cerr << "usage: kestrune-check-archive <product.zip>" << std::endl;
        return archiveUnreadable;
    }

    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1]));
    // Read where it lies: a product archive can be larger than this process
    // may allocate.
    auto archive = std::make_unique<juce::FileInputStream> (file);

    if (! file.existsAsFile() || ! archive->openedOk())
    {
        std::cerr << file.getFullPathName() << ": cannot be read" << std::endl;
        return archiveUnreadable;
    }

    const auto problems = payload::checkProductArchive (std::move (archive), file.getFileName());
    size_t count = 0;

    for (const auto& p : problems)
    {
        const auto isNote = p.kind == payload::ArchiveProblem::Kind::note;
        std::cout << p.entry << ": " << (isNote ? "note: " : "") << p.problem << "\n";
        count += isNote ? 0 : 1;
    }

    if (count == 0)
    {
        std::cout << file.getFileName() << ": fine" << std::endl;
        return archiveFine;
    }

    std::cout << file.getFileName() << ": " << count << (count == 1 ? " problem" : " problems") << std::endl;
    return archiveHasProblems;
}
