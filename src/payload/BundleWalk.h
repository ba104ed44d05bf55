#pragma once

#include "payload/Archive.h"
#include "payload/EntryPath.h"

namespace payload
{
/** The entries of a bundle as the installer takes them: every entry whose
    name starts with `prefix`, in archive order, each with what it is and
    the path it lands at below the bundle's folder. The extraction, its
    search for links, the installation's record and the
    vendor's check all walk a bundle through this one classification.

        payload::BundleWalk walk (archive, prefix);
        while (walk.next())
            ... walk.getKind(), walk.getPath() ...
*/
class BundleWalk
{
public:
    enum class Kind
    {
        bundleFolder, // the prefix's own entry, or a folder entry naming it ("Bundle//", "Bundle/./"): nothing to create
        refused, // a path that would leave the bundle's folder, or that Windows would not write as named (getProblem): never written
        folder,
        file,
        link // a stored symbolic link (a folder entry stays a folder)
    };

    /** `archive` must outlive the walk. */
    BundleWalk (const Archive& archive, const juce::String& prefix);

    /** Moves to the next entry below the prefix (with "\\" read as "/" for
        the prefix's part); false past the last. */
    bool next();

    /** The entry's recorded size and name, in archive order. Its bytes are
        read by its name, through the archive's rule for names: what the
        installer reads. */
    juce::int64 getRecordedSize() const { return archive.getRecordedSize (index); }
    const juce::String& getName() const { return name; }
    Kind getKind() const { return kind; }

    /** Why a refused entry is refused. */
    NameProblem getProblem() const { return problem; }

    /** Told by a trailing separator, whatever the kind: refused folders too. */
    bool isFolderEntry() const { return folderEntry; }

    /** Below the bundle's folder with "/" between the parts; a refused
        entry's as it is stored, the bundle's own folder's empty. */
    const juce::String& getPath() const { return path; }

private:
    const Archive& archive;
    juce::String prefix;
    int index = -1;
    juce::String name; // the entry's, read once per step
    Kind kind = Kind::bundleFolder;
    bool folderEntry = false;
    juce::String path;
    NameProblem problem = NameProblem::none;
};
} // namespace payload
