#pragma once

#include <juce_core/juce_core.h>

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
