/*
 * Gives tests their archives and throwaway folders: makeFile() fills a TempFolder, and
 * filesBelow() lists what a run left there, ready to compare with lines().
 */
#include "support/TestFiles.h"

namespace testing_support
{
juce::MemoryBlock loadArchive (const juce::String& name)
{
    juce::MemoryBlock block;
    auto file = juce::File (KESTRUNE_TEST_ARCHIVES).getChildFile (name + ".zip");
    // Doesn't end the test: the caller still gets the block, whatever it holds.
    EXPECT_TRUE (file.loadFileAsData (block)) << file.getFullPathName();
    return block;
}

std::unique_ptr<juce::InputStream> streamOf (const juce::MemoryBlock& block)
{
    return std::make_unique<juce::MemoryInputStream> (block, false);
}

TempFolder::TempFolder()
    : folder (juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("kestrune-test", {}, false))
{
    folder.createDirectory();
}

// Links are passed over, because setReadOnly() would change what they point to, perhaps outside
// this folder.
TempFolder::~TempFolder()
{
    // Clear read-only marks first so that a failed test leaves nothing behind.
    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFilesAndDirectories, juce::File::FollowSymlinks::no))
        if (! entry.getFile().isSymbolicLink())
            entry.getFile().setReadOnly (false);

    // The iterator yields only what is below the folder, not the folder itself.
    folder.setReadOnly (false);
    folder.deleteRecursively (false);
}

void makeFile (const juce::File& file, const juce::String& content)
{
    file.getParentDirectory().createDirectory();
    ASSERT_TRUE (file.replaceWithText (content)) << file.getFullPathName();
}

juce::StringArray filesBelow (const juce::File& folder, int whatToFind)
{
    juce::StringArray names;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", whatToFind, juce::File::FollowSymlinks::no))
        names.add (entry.getFile().getRelativePathFrom (folder));

    // Ignores case, so "B" comes between "a" and "c"; expected lists must follow that order.
    names.sort (true);
    return names;
}
} // namespace testing_support
