#pragma once

#include <juce_core/juce_core.h>

/** The numbers that the "Internal Error" boxes give for users to quote to
    support. Support's documents look them up, so they never change. */
enum class SupportErrorNumber
{
    entryMissingOrDamaged = 42568, // a single file's entry missing, or not readable whole
    tooManyLibraryFiles = 57846, // more than 150 of the library's pattern files that the archive does not put there
    tooManyBundleFiles = 82468, // more than 150 files in a bundle folder that the archive does not put there
    bundleEntryUnreadable = 553565732 // a file of a bundle that the archive cannot give whole
};

/** "Please contact support: Error Number: " and the number. */
inline juce::String pleaseContactSupport (SupportErrorNumber number)
{
    return "Please contact support: Error Number: " + juce::String (static_cast<int> (number));
}
