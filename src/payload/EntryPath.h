#pragma once

#include <juce_core/juce_core.h>

/** Does `name` end in "/" or "\"? An archive entry so named is a folder. */
bool endsInSeparator (const juce::String& name);

/** Is this path of an archive entry, relative to its destination, one that
    stays inside the destination? Both "/" and "\" count as separators, so a
    backslash cannot hide a ".." part, an absolute path or a drive letter. */
bool isSafeEntryPath (const juce::String& relativePath);

/** The path of the entry `name` below `prefix` as the bundle extraction takes
    it: the prefix removed, then a trailing separator (a folder entry, told
    by `isFolder`) and one leading separator dropped. Separators are kept as
    they are. */
juce::String getEntryPathBelow (const juce::String& name, const juce::String& prefix, bool& isFolder);

/** Does this path, relative to its destination, name the destination itself:
    nothing but separators and "." parts? A folder entry such as
    "ContentLibrary//" or "Bundle/./" then has nothing to create. */
bool namesDestinationItself (const juce::String& relativePath);

/** Why a path below a bundle's folder would not be written as named on
    Windows, where the installer writes it, or none. The installer refuses
    such entries and the vendor's check names them, from this one rule. */
enum class NameProblem
{
    none,
    leavesFolder, // see isSafeEntryPath
    backslash,
    dotPart,
    deviceName,
    trailingDotOrSpace,
    tooLong,
    forbiddenCharacter,
    tildePart
};

/** Does a part of `path` ("/" or "\\" between them) begin with "~"? JUCE takes
    a path that begins so for one below a user's home folder, wherever it
    is joined to; a link's text too. */
bool hasTildePart (const juce::String& path);

/** The first problem of `relativePath` ("/" between its parts). */
NameProblem findNameProblem (const juce::String& relativePath);

/** What the problem is, as the installer's "Error" box and the check say it. */
juce::String describe (NameProblem problem);

/** The longest name of a file or folder that Windows' file systems take, in
    UTF-16 code units. */
constexpr int maximumNameLength = 255;
