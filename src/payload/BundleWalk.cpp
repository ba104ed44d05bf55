#include "payload/BundleWalk.h"

#include "payload/EntryPath.h"

namespace payload
{
BundleWalk::BundleWalk (const Archive& archiveToWalk, const juce::String& prefixToWalk)
    : archive (archiveToWalk), prefix (prefixToWalk)
{
}

bool BundleWalk::next()
{
    while (++index < archive.getNumEntries())
    {
        name = archive.getName (index);

        // A backslash where the prefix has "/" still names the bundle's
        // entry, which Windows would write there: it is refused, not passed
        // over in silence.
        if (! name.startsWith (prefix) && ! (name.containsChar ('\\') && name.replaceCharacter ('\\', '/').startsWith (prefix)))
            continue;

        folderEntry = false;
        path = {};
        problem = NameProblem::none;

        if (name.length() == prefix.length())
        {
            kind = Kind::bundleFolder;
            folderEntry = endsInSeparator (name);
            return true;
        }

        const auto rel = getEntryPathBelow (name, prefix, folderEntry);

        if (folderEntry && namesDestinationItself (rel))
        {
            kind = Kind::bundleFolder;
            return true;
        }

        // Below the bundle's folder the name may leave it even where the
        // whole name did not ("//" or a drive letter after the prefix).
        problem = findNameProblem (rel);

        if (problem != NameProblem::none)
        {
            kind = Kind::refused;
            path = rel;
            return true;
        }

        path = rel;
        kind = folderEntry ? Kind::folder : (archive.isSymbolicLink (index) ? Kind::link : Kind::file);
        return true;
    }

    return false;
}
} // namespace payload
