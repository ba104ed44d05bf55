/*
 * Judges archive entry paths purely as text, without looking at the disk and without keeping
 * state. findNameProblem runs the whole-path checks first and then tests each part, stopping at
 * the first hit, which describe turns into words. Order matters there: the part loop splits at "/"
 * alone, so it relies on backslashes having been refused before it.
 */
#include "payload/EntryPath.h"

bool endsInSeparator (const juce::String& name)
{
    return name.endsWithChar ('/') || name.endsWithChar ('\\');
}

bool isSafeEntryPath (const juce::String& relativePath)
{
    if (relativePath.isEmpty() || relativePath.startsWithChar ('/') || relativePath.startsWithChar ('\\'))
        return false;

    juce::StringArray parts;
    parts.addTokens (relativePath, "/\\", {});

    // Only the first part is tested: "a/C:" passes here and is left to findNameProblem's character
    // check.
    if (parts[0].length() >= 2 && parts[0][1] == ':')
        return false; // a drive letter, "C:" or "C:foo"

    // trimEnd makes ".. " count as "..", because Windows drops trailing spaces. Only a bare "~" is
    // refused here; "~x" is caught by hasTildePart.
    for (const auto& part : parts)
        if (part == ".." || part.trimEnd() == ".." || part == "~")
            return false;

    return true;
}

// Cuts by length without comparing, so `name` must already begin with `prefix`. With prefix "Lib",
// "Lib/a/" becomes "/a/", then "/a" with isFolder set, then "a". "Lib//a" keeps one slash, "/a",
// which isSafeEntryPath refuses.
juce::String getEntryPathBelow (const juce::String& name, const juce::String& prefix, bool& isFolder)
{
    auto rel = name.substring (prefix.length());
    isFolder = endsInSeparator (rel);

    if (isFolder)
        rel = rel.dropLastCharacters (1);

    if (rel.startsWithChar ('/') || rel.startsWithChar ('\\'))
        rel = rel.substring (1);

    return rel;
}

bool namesDestinationItself (const juce::String& relativePath)
{
    juce::StringArray parts;
    parts.addTokens (relativePath, "/\\", {});

    // An empty path also counts as the destination, while ".." does not.
    for (const auto& part : parts)
        if (part.isNotEmpty() && part != ".")
            return false;

    return true;
}

namespace
{
bool isDeviceName (const juce::String& part)
{
    // Windows opens the device for "NUL", "nul.txt" and "COM1 .wav" alike.
    const auto base = part.upToFirstOccurrenceOf (".", false, false).trimEnd().toUpperCase();

    for (auto* device : { "CON", "PRN", "AUX", "NUL" })
        if (base == device)
            return true;

    // The length test keeps "COM10" an ordinary name, and the digit range does the same for
    // "COM0".
    return base.length() == 4 && (base.startsWith ("COM") || base.startsWith ("LPT")) && base[3] >= '1' && base[3] <= '9';
}

bool hasForbiddenCharacter (const juce::String& part)
{
    for (auto t = part.getCharPointer(); ! t.isEmpty(); ++t)
        if (*t < 32 || juce::String ("<>:\"|?*").containsChar (*t))
            return true;

    return false;
}

// Characters beyond U+FFFF count twice: 128 of them make 256 units, over the limit of 255.
int utf16Length (const juce::String& part)
{
    return (int) (juce::CharPointer_UTF16::getBytesRequiredFor (part.getCharPointer()) / sizeof (juce::CharPointer_UTF16::CharType));
}
} // namespace

bool hasTildePart (const juce::String& path)
{
    juce::StringArray parts;
    parts.addTokens (path, "/\\", {});

    for (const auto& part : parts)
        if (part.startsWithChar ('~'))
            return true;

    return false;
}

NameProblem findNameProblem (const juce::String& relativePath)
{
    if (! isSafeEntryPath (relativePath))
        return NameProblem::leavesFolder;

    if (relativePath.containsChar ('\\'))
        return NameProblem::backslash;

    if (hasTildePart (relativePath))
        return NameProblem::tildePart;

    juce::StringArray parts;
    parts.addTokens (relativePath, "/", {});
    // Drops the empty parts of "a//b" or "a/", but keeps a part made of spaces, which the loop
    // then refuses.
    parts.removeEmptyStrings (false);

    for (const auto& part : parts)
    {
        // Must precede the trailing dot test, which would otherwise claim ".".
        if (part == ".")
            return NameProblem::dotPart;

        if (isDeviceName (part))
            return NameProblem::deviceName;

        if (part.endsWithChar ('.') || part.endsWithChar (' '))
            return NameProblem::trailingDotOrSpace;

        if (hasForbiddenCharacter (part))
            return NameProblem::forbiddenCharacter;

        if (utf16Length (part) > maximumNameLength)
            return NameProblem::tooLong;
    }

    return NameProblem::none;
}

juce::String describe (NameProblem problem)
{
    switch (problem)
    {
        case NameProblem::none:
            return {};
        case NameProblem::leavesFolder:
            return "leaves its folder (an absolute path, a drive letter or a \"..\" part)";
        case NameProblem::backslash:
            return "holds a backslash, which Windows takes for a folder separator";
        case NameProblem::dotPart:
            return "has a \".\" part, which names its folder";
        case NameProblem::deviceName:
            return "has a part that Windows takes for a device (CON, PRN, AUX, NUL, COM1 to COM9, LPT1 to LPT9)";
        case NameProblem::trailingDotOrSpace:
            return "has a part that ends in a dot or a space, which Windows drops";
        case NameProblem::tooLong:
            return "has a part longer than " + juce::String (maximumNameLength) + " characters, more than Windows' file systems take";
        case NameProblem::forbiddenCharacter:
            return "has a character that Windows does not take in names (< > : \" | ? * or a control character)";
        case NameProblem::tildePart:
            return "has a part that begins with \"~\", which would be taken for a home folder";
    }

    // Reached only by a value that matches no case; without a default, compilers can warn about an
    // unhandled enumerator.
    return {};
}
