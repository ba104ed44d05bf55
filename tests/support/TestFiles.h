#pragma once

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <initializer_list>

/** What every test suite uses: the test archives, temporary folders and
    files. juce_core alone, for the suites that run without a display. */
namespace testing_support
{
/** The bytes of an archive built by tests/archives/make_test_archives.py. */
juce::MemoryBlock loadArchive (const juce::String& name);

/** A stream over `block`, which must outlive it: what an Archive is opened on. */
std::unique_ptr<juce::InputStream> streamOf (const juce::MemoryBlock& block);

/** A fresh folder below the test run's temporary folder, deleted afterwards. */
struct TempFolder
{
    TempFolder();
    ~TempFolder();
    juce::File operator/ (const juce::String& relative) const { return folder.getChildFile (relative); }
    juce::File folder;
};

/** file / "a/b": the child at that relative path. */
inline juce::File operator/ (const juce::File& file, const juce::String& relative)
{
    return file.getChildFile (relative);
}

/** A StringArray from Strings (braces alone are ambiguous for it). */
inline juce::StringArray lines (std::initializer_list<juce::String> items)
{
    juce::StringArray result;

    for (auto& item : items)
        result.add (item);

    return result;
}

/** Creates `file` (and its folders) with some content. */
void makeFile (const juce::File& file, const juce::String& content = "x");

/** One box, or one question, that a test's stand-in for the user saw. */
struct SeenBox
{
    juce::String title, message;
};

/** Every file, folder and link below `folder` (links not entered), or only
    what `whatToFind` asks for, as relative paths in sorted order. */
juce::StringArray filesBelow (const juce::File& folder, int whatToFind = juce::File::findFilesAndDirectories);
} // namespace testing_support
