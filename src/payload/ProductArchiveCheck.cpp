#include "payload/ProductArchiveCheck.h"

#include "payload/Archive.h"
#include "payload/ArchiveLayout.h"
#include "payload/BundleWalk.h"
#include "payload/EntryPath.h"

#include <set>

namespace payload
{
namespace
{
juce::String numberOf (ReturnCode code)
{
    return juce::String (static_cast<int> (code));
}

/** 1234567890 as "1,234,567,890". */
juce::String byteCount (juce::int64 bytes)
{
    const auto digits = juce::String (bytes);
    juce::String text;

    for (int i = 0; i < digits.length(); ++i)
    {
        // The comma goes in front of a digit when a multiple of three digits is left: for 1234567
        // that is at i = 1 (6 left) and i = 4 (3 left).
        if (i > 0 && (digits.length() - i) % 3 == 0)
            text << ",";

        text << digits[i];
    }

    return text;
}

juce::String withoutTrailingSeparator (const juce::String& name)
{
    return endsInSeparator (name) ? name.dropLastCharacters (1) : name;
}

/** Line ends and other control characters written so that they show. */
juce::String visible (const juce::String& text)
{
    // A tab, for one, comes out as \x09: the hex text "9" is padded to two digits.
    juce::String out;

    for (auto t = text.getCharPointer(); ! t.isEmpty(); ++t)
    {
        const auto c = *t;

        if (c == '\n')
            out << "\\n";
        else if (c == '\r')
            out << "\\r";
        else if (c < 32)
            out << "\\x" << juce::String::toHexString ((int) c).paddedLeft ('0', 2);
        else
            out << juce::String::charToString (c);
    }

    return out;
}

bool isUsableInFileName (const juce::String& name)
{
    // Windows drops spaces and dots at the end of a file name, so a name that ends in one would
    // not be kept as written.
    if (name.isEmpty() || name == "." || name == ".." || name.endsWithChar (' ') || name.endsWithChar ('.'))
        return false;

    for (auto t = name.getCharPointer(); ! t.isEmpty(); ++t)
        if (*t < 32 || juce::String ("<>:\"/\\|?*").containsChar (*t))
            return false;

    return true;
}

/** "a/b" for "a/b/c", empty for "a". */
juce::String parentOf (const juce::String& path)
{
    // Each call takes off one part, so loops that climb with it end at the empty string. Only
    // forward slashes separate here.
    return path.containsChar ('/') ? path.upToLastOccurrenceOf ("/", false, false) : juce::String();
}

bool isAbsoluteLinkText (const juce::String& text)
{
    // A drive letter counts even without a slash after it, as in "C:x".
    return text.startsWithChar ('/') || text.startsWithChar ('\\') || (text.length() >= 2 && text[1] == ':');
}

/** Does `linkText`, read from the folder `folder` of a bundle, stay inside it? */
bool staysInsideBundle (const juce::String& folder, const juce::String& linkText)
{
    // Works on the text alone and follows no other link. From "Contents/x64", the text "../../a"
    // empties `parts` and then adds "a", which is still inside; "../../../a" meets a third ".."
    // with nothing left to remove and fails. A path that leaves the bundle and comes back in fails
    // as well, since the first step outside ends the test.
    juce::StringArray parts;
    parts.addTokens (folder, "/", {});
    parts.removeEmptyStrings();

    juce::StringArray steps;
    steps.addTokens (linkText, "/\\", {});

    for (const auto& step : steps)
    {
        if (step.isEmpty() || step == ".")
            continue;

        if (step == "..")
        {
            if (parts.isEmpty())
                return false;

            parts.remove (parts.size() - 1);
        }
        else
        {
            parts.add (step);
        }
    }

    return true;
}

/** An entry the installer would not write as named. */
juce::String refusedName (NameProblem problem)
{
    return describe (problem) + "; the installer refuses it";
}

class Checker
{
public:
    Checker (std::unique_ptr<juce::InputStream> source, const juce::String& archiveNameToUse)
        : archiveName (archiveNameToUse), archive (std::make_unique<Archive> (std::move (source)))
    {
    }

    std::vector<ArchiveProblem> run()
    {
        // One line: what the reader would make of the entries is garbage.
        if (archive->getDirectoryState().failed())
        {
            add (archiveName, archive->getDirectoryState().getErrorMessage() + "; the installer says \"" + layout::damagedArchive.message + "\" and stops with return code " + numberOf (layout::damagedArchive.code));
            return problems;
        }

        if (archive->getNumEntries() == 0)
        {
            add (archiveName, "not a ZIP archive, or an archive without entries");
            return problems;
        }

        // Made of the folder "." (bsdtar does): every entry would be
        // reported missing one by one, metadata first.
        if (allNamesBeginWithDotSlash())
        {
            add (archiveName, "every entry's name begins with \"./\" (an archive made of the folder \".\"); the installer looks for \"" + juce::String (layout::productName.path) + "\", not \"./" + layout::productName.path + "\": make the archive from inside the product's folder without \"./\"");
            return problems;
        }

        // The product's folder zipped rather than what it holds: the same,
        // under a folder of its own.
        if (const auto top = commonTopFolder(); top.isNotEmpty() && top != "metaData/")
        {
            add (archiveName, "every entry lies under the folder \"" + top + "\" (an archive made of the product's folder rather than of what it holds); the installer looks for \"" + juce::String (layout::productName.path) + "\", not \"" + top + layout::productName.path + "\": make the archive from inside \"" + top + "\"");
            return problems;
        }

        for (int i = 0; i < archive->getNumEntries() && ! hasFolderEntries; ++i)
            hasFolderEntries = endsInSeparator (archive->getName (i));

        checkEntries();
        const auto productName = checkMetadata();

        if (isUsableInFileName (productName))
            checkTargets (productName);

        // Each file in a folder would be a line of its own.
        if (filesWithoutFolder > 0)
            add (archiveName, "the archive has no folder entries (made with \"zip -D\"?); the installer creates only the folders that the archive lists, so it cannot write the " + juce::String (filesWithoutFolder) + (filesWithoutFolder == 1 ? " file" : " files") + " in folders of a bundle or the content library, \"" + firstFileWithoutFolder + "\" the first: make the archive again without -D (\"zip -r\" lists every folder)");

        return problems;
    }

private:
    void add (const juce::String& entry, const juce::String& problem)
    {
        problems.push_back ({ entry, problem });
    }

    void note (const juce::String& entry, const juce::String& text)
    {
        problems.push_back ({ entry, text, ArchiveProblem::Kind::note });
    }

    /** "P/" when every entry's name begins with the same folder "P/". */
    juce::String commonTopFolder() const
    {
        const auto first = archive->getName (0);

        if (! first.containsChar ('/'))
            return {};

        const auto top = first.upToFirstOccurrenceOf ("/", true, false);

        for (int i = 1; i < archive->getNumEntries(); ++i)
            if (! archive->getName (i).startsWith (top))
                return {};

        return top;
    }

    bool allNamesBeginWithDotSlash() const
    {
        for (int i = 0; i < archive->getNumEntries(); ++i)
            if (! archive->getName (i).startsWith ("./"))
                return false;

        return true;
    }

    void checkEntries()
    {
        for (int i = 0; i < archive->getNumEntries(); ++i)
        {
            const auto name = archive->getName (i);

            if (! isSafeEntryPath (withoutTrailingSeparator (name)))
                add (name, refusedName (NameProblem::leavesFolder));

            const auto first = archive->findEntry (name);

            // Read by its name, as the installer reads it: an entry that the
            // name does not reach is never read.
            if (first != i)
                add (name, "has the name of an earlier entry, \"" + archive->getName (first) + "\", when letter case is ignored; the installer reads only the earlier one");
            else if (! endsInSeparator (name) && archive->streamEntry (name, nullptr).failed())
                add (name, "is damaged: its content does not match the size or CRC-32 that the archive records");
        }
    }

    juce::String checkMetadata()
    {
        for (const auto& entry : layout::requiredMetadata)
            if (archive->readText (entry.path).isEmpty())
                add (entry.path, "is missing or empty; the installer stops with return code " + numberOf (entry.missingCode));

        // Not trimmed: a line end after the name stays in it, fails the test below as a control
        // character and shows up in the message as \n.
        const auto productName = archive->readText (layout::productName.path);

        if (productName.isNotEmpty() && ! isUsableInFileName (productName))
            add (layout::productName.path, "the product name \"" + visible (productName) + "\" cannot be part of a file name (it names every plug-in file; "
                                                                                           "the text is used exactly as stored, line ends included)");

        checkLogo();
        // Returned even when it is unusable; run() tests it again before it goes on to the
        // targets.
        return productName;
    }

    void checkLogo()
    {
        juce::MemoryBlock bytes;

        if (! archive->readBytes (layout::logo.path, bytes) || bytes.isEmpty())
            return;

        // The installer also takes PNG, JPEG and GIF data under that name.
        const auto* b = static_cast<const juce::uint8*> (bytes.getData());
        const auto n = bytes.getSize();
        const auto isPng = n > 8 && std::memcmp (b, "\x89PNG\r\n\x1a\n", 8) == 0;
        const auto isJpeg = n > 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF;
        const auto isGif = n > 6 && std::memcmp (b, "GIF8", 4) == 0;

        if (isPng || isJpeg || isGif)
            return;

        const auto xml = juce::XmlDocument::parse (juce::String::createStringFromData (bytes.getData(), (int) bytes.getSize()));

        if (xml == nullptr || ! xml->hasTagNameIgnoringNamespace ("svg"))
            note (layout::logo.path, "does not decode as an SVG picture; the installer shows the product's name instead");
    }

    void checkSingleFile (const juce::String& path, const juce::String& why)
    {
        checkedPaths.insert (path);

        if (archive->containsExactly (path))
        {
            // The entry that the installer reads by this name.
            if (archive->isSymbolicLink (archive->findEntry (path)))
                add (path, "is a symbolic link; the installer would write the link's text as the plug-in");

            return;
        }

        juce::String problem ("is missing: " + why + "; the installer stops with return code " + numberOf (ReturnCode::missingTargetFiles));
        const auto other = archive->findEntry (path);

        if (other >= 0)
            problem << " (\"" << archive->getName (other) << "\" differs in letter case)";
        else
            problem << nearMisses (path);

        add (path, problem);
    }

    /** The files beside where `path` should be, named for a file that is
        not there: most often a plug-in named after more than the product. */
    juce::String nearMisses (const juce::String& path) const
    {
        constexpr int named = 3;
        const auto folder = parentOf (path) + "/";
        juce::StringArray files;
        int count = 0;

        for (int i = 0; i < archive->getNumEntries(); ++i)
        {
            const auto name = archive->getName (i);

            if (name.startsWith (folder) && ! name.substring (folder.length()).containsChar ('/') && name.length() > folder.length() && count++ < named)
                files.add ("\"" + name.substring (folder.length()) + "\"");
        }

        if (count == 0)
            return {};

        return " (the folder \"" + folder + "\" holds " + files.joinIntoString (", ") + (count > named ? " and " + juce::String (count - named) + " more" : juce::String())
               + "; the file must be named after the product name in \"" + layout::productName.path + "\")";
    }

    bool checkBundlePresent (const juce::String& prefix, const juce::String& why)
    {
        if (! archive->contains (prefix))
        {
            add (prefix, "is missing: " + why + "; the installer stops with return code " + numberOf (ReturnCode::missingTargetFiles));
            return false;
        }

        for (int i = 0; i < archive->getNumEntries(); ++i)
        {
            const auto name = archive->getName (i);

            if (name.startsWith (prefix) && ! endsInSeparator (name))
                return true;
        }

        add (prefix, "holds no files; the installer would create an empty folder");
        return true;
    }

    /** The files of `row` when the installer offers it; a bundle that is
        there is added to `bundles` for the closer look. */
    void checkRow (const layout::Row& row, const juce::String& product, juce::StringArray& bundles)
    {
        // A format that is not offered needs no files, so nothing is reported as missing for it.
        if (! row.isOffered (*archive))
            return;

        const auto path = row.getArchivePath (product);

        if (! row.isBundle)
            checkSingleFile (path, row.whyNeeded());
        else if (checkBundlePresent (path, row.whyNeeded()))
            bundles.add (path);
    }

    void checkTargets (const juce::String& p)
    {
        juce::StringArray bundles;

        for (const auto* row : layout::rows)
            checkRow (*row, p, bundles);

        for (const auto& prefix : bundles)
            checkBundle (prefix);

        for (int i = 0; i < archive->getNumEntries(); ++i)
        {
            const auto entry = archive->getEntry (i);

            if (entry.isSymbolicLink && checkedPaths.count (entry.filename) == 0)
                add (entry.filename, "is a symbolic link outside a bundle; only the AAX bundle and the content library may hold links");
        }
    }

    /** Replays the bundle's extraction: a file can only be written into a
        folder that an earlier entry created, and never through a link. */
    void checkBundle (const juce::String& prefix)
    {
        using Kind = BundleWalk::Kind;
        std::set<juce::String> folders, links;

        for (BundleWalk walk (*archive, prefix); walk.next();)
        {
            const auto& name = walk.getName();
            checkedPaths.insert (name);

            if (walk.getKind() == Kind::bundleFolder)
                continue;

            if (walk.getKind() == Kind::refused)
            {
                // Reported here only where the whole name did not already.
                if (walk.getProblem() != NameProblem::leavesFolder || isSafeEntryPath (withoutTrailingSeparator (name)))
                    add (name, refusedName (walk.getProblem()));

                continue;
            }

            const auto& path = walk.getPath();
            const auto parent = parentOf (path);
            juce::String throughLink;

            for (auto a = parent; a.isNotEmpty(); a = parentOf (a))
                if (links.count (a) > 0)
                    throughLink = a;

            if (throughLink.isNotEmpty())
            {
                add (name, "lies inside the symbolic link \"" + prefix + throughLink + "\"; the installer writes nothing through links");
                continue;
            }

            if (walk.getKind() == Kind::folder)
            {
                for (auto a = path; a.isNotEmpty(); a = parentOf (a))
                    folders.insert (a);

                continue;
            }

            if (parent.isNotEmpty() && folders.count (parent) == 0 && ! hasFolderEntries)
            {
                if (filesWithoutFolder++ == 0)
                    firstFileWithoutFolder = name;
            }
            else if (parent.isNotEmpty() && folders.count (parent) == 0)
                add (name, "comes before any entry of its folder \"" + prefix + parent + "/\"; the installer creates "
                                                                                         "only the folders that the archive lists, so it cannot write this file");

            if (walk.getKind() != Kind::link || archive->streamEntry (name, nullptr).failed())
                continue; // a damaged entry is reported once, above

            // Decoded as the extraction decodes it (UTF-8, else Windows-1252).
            juce::String target;
            links.insert (path);

            if (archive->readLinkText (name, target).failed())
                add (name, "is a symbolic link whose text is longer than " + juce::String (Archive::maximumLinkTextBytes) + " bytes; the installer cannot read it");
            else if (target.isEmpty())
                add (name, "is a symbolic link without a target");
            else if (hasTildePart (target))
                add (name, "is a symbolic link whose target " + refusedName (NameProblem::tildePart));
            else if (isAbsoluteLinkText (target))
                add (name, "is a symbolic link to the absolute path \"" + visible (target) + "\"; links in a bundle must be relative");
            else if (! staysInsideBundle (parent, target))
                add (name, "is a symbolic link to \"" + visible (target) + "\", outside its bundle \"" + prefix + "\"");
        }
    }

    juce::String archiveName;
    std::unique_ptr<Archive> archive;
    std::vector<ArchiveProblem> problems;
    std::set<juce::String> checkedPaths; // plug-in files and bundle entries, judged where they are used
    bool hasFolderEntries = false;
    int filesWithoutFolder = 0; // in an archive without folder entries: one line for them all
    juce::String firstFileWithoutFolder;
};
} // namespace

std::vector<ArchiveProblem> checkProductArchive (std::unique_ptr<juce::InputStream> archive, const juce::String& archiveName)
{
    // One line, and nothing read: an installer built from it would not start.
    if (const auto size = archive->getTotalLength(); size > maximumArchiveBytes)
        return { { archiveName, "the archive is " + byteCount (size) + " bytes; an installer carries at most " + byteCount (maximumArchiveBytes) + " bytes of archive (Windows starts no installer above " + byteCount (maximumInstallerBytes) + " bytes, and its program and signature take up to " + byteCount (programAndSignatureBytes) + " of them)" } };

    return Checker (std::move (archive), archiveName).run();
}
} // namespace payload
