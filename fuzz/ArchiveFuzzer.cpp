// libFuzzer harness: arbitrary bytes as the product archive, extracted as
// the installer extracts bundles and folders, into a temporary folder. Stops
// (abort) at any file, folder or link that an extraction leaves outside its
// destination; the sanitizers stop it at any memory fault or undefined
// behaviour. What needs no disk (lookups, CRC and size checks, the archive
// check) has its own, faster harness: fuzz/ArchiveLookupFuzzer.cpp. See
// tools/fuzz.sh.

#include "engine/ArchiveFolderExtraction.h"
#include "payload/Archive.h"
#include "payload/ArchiveLayout.h"
#include "payload/EntryPath.h"

#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

using namespace engine;

namespace
{
/** A per-process root with the destination a few folders below it, so that
    an entry climbing out of the destination still lands where the check
    sees it. On /dev/shm when there is one: no disk writes. */
struct Sandbox
{
    Sandbox();
    ~Sandbox();

    static const Sandbox& get()
    {
        static const Sandbox sandbox;
        return sandbox;
    }

    /** Extracts into the empty destination, checks and empties it again:
        the installer always extracts into a folder of its own. */
    void extract (payload::Archive& archive, const juce::String& prefix) const;

    /** Aborts when anything but the destination's contents and the folders
        above it exists below the root, or when one of those folders is no
        longer a real folder. */
    void checkNothingEscaped() const;

    std::string root, destination;
    std::string inside; // the destination's path and a slash
    std::set<std::string> allowed; // the destination and the folders above it
};

// nftw's callbacks take no context of their own.
std::string removalTop;
bool removalTakesTop = false;
const Sandbox* checkedSandbox = nullptr;

int removeOne (const char* path, const struct stat*, int, struct FTW*)
{
    if (removalTakesTop || removalTop != path)
        ::remove (path);

    return 0;
}

/** Deletes what is below `path` (and `path` itself when asked), never
    following a link: a link is removed, not what it points to. */
void removeBelow (const std::string& path, bool itself)
{
    removalTop = path;
    removalTakesTop = itself;
    ::nftw (path.c_str(), removeOne, 16, FTW_PHYS | FTW_DEPTH);
}

int checkOne (const char* path, const struct stat* info, int, struct FTW*)
{
    const auto& sandbox = *checkedSandbox;

    if (std::string (path).rfind (sandbox.inside, 0) == 0
        || (sandbox.allowed.count (path) > 0 && S_ISDIR (info->st_mode)))
        return 0;

    std::fprintf (stderr, "\n*** written outside the destination: %s\n", path);
    std::abort();
}

Sandbox::Sandbox()
{
    const juce::File shm ("/dev/shm");
    const auto base = shm.isDirectory() ? shm : juce::File::getSpecialLocation (juce::File::tempDirectory);
    const auto rootFolder = base.getChildFile ("kestrune-fuzz-" + juce::String ((int) ::getpid()));
    const auto destinationFolder = rootFolder.getChildFile ("one/two/three/destination");
    root = rootFolder.getFullPathName().toStdString();
    destination = destinationFolder.getFullPathName().toStdString();
    inside = destination + "/";

    removeBelow (root, true);

    if (destinationFolder.createDirectory().failed())
    {
        std::fprintf (stderr, "cannot create %s\n", destination.c_str());
        std::abort();
    }

    for (auto f = destinationFolder; f != rootFolder.getParentDirectory(); f = f.getParentDirectory())
        allowed.insert (f.getFullPathName().toStdString());
}

Sandbox::~Sandbox()
{
    removeBelow (root, true);
}

void Sandbox::extract (payload::Archive& archive, const juce::String& prefix) const
{
    ExtractionListener listener;
    extractArchiveFolder (archive, prefix, juce::File (destination), listener);
    checkNothingEscaped();
    removeBelow (destination, false);
}

void Sandbox::checkNothingEscaped() const
{
    checkedSandbox = this;
    ::nftw (root.c_str(), checkOne, 16, FTW_PHYS);

    for (const auto& folder : allowed)
    {
        struct stat info
        {
        };

        if (::lstat (folder.c_str(), &info) != 0 || ! S_ISDIR (info.st_mode))
        {
            std::fprintf (stderr, "\n*** no longer a folder: %s\n", folder.c_str());
            std::abort();
        }
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const juce::uint8* data, size_t size);

extern "C" int LLVMFuzzerTestOneInput (const juce::uint8* data, size_t size)
{
    const auto& sandbox = Sandbox::get();

    payload::Archive archive (std::make_unique<juce::MemoryInputStream> (data, size, false));

    // The bundle's folder is named after the product, as the AAX row names it.
    const auto productName = archive.readText (payload::layout::productName.path);

    if (productName.isNotEmpty() && isSafeEntryPath (productName) && ! productName.containsAnyOf ("/\\"))
        sandbox.extract (archive, payload::layout::aax64.getArchivePath (productName));

    for (auto* prefix : { "AAX/", "ContentLibrary", "" })
        sandbox.extract (archive, prefix);

    return 0;
}
