/*
 * Works out one proposal per plug-in format by trying candidate folders from the most to the least
 * specific and returning at the first that holds. Each finder has getStoredFolder judge the stored
 * path, looks for the row's name directly in that folder, then searches below it and below the
 * format's usual folders, and falls back to a folder without a hit only after that. The order of
 * the returns is therefore the priority, and moving one changes what is proposed. No result is
 * kept between calls.
 */
#include "engine/LocationFinder.h"

#include "engine/UsualFolders.h"

#include <algorithm>

namespace engine
{
LocationFinder::LocationFinder (const juce::String& storedLocationToUse, const juce::String& fileNameToUse, const juce::String& vendorFolderToUse, SearchFirst searchFirstToUse)
    : storedLocation (storedLocationToUse), fileName (fileNameToUse), vendorFolder (vendorFolderToUse), searchFirst (std::move (searchFirstToUse))
{
}

// The empty result has no folder and both flags false, so a finder passes over its stored branches
// without a further test.
LocationFinder::StoredFolder LocationFinder::getStoredFolder (std::initializer_list<juce::File> usualFolders) const
{
    // A relative path (only a hand-edited settings file holds one) counts as
    // nothing stored rather than a folder below the working folder.
    if (storedLocation.isEmpty() || ! juce::File::isAbsolutePath (storedLocation) || ! juce::File (storedLocation).isDirectory())
        return {};

    const juce::File folder (storedLocation);
    // A child counts at any depth: with C:\VST as a usual folder, a stored C:\VST\Old\Mine is
    // proposable too.
    const auto inUsualFolder = std::any_of (usualFolders.begin(), usualFolders.end(), [&] (const juce::File& usual)
                                            { return folder == usual || folder.isAChildOf (usual); });

    return { folder, ! folder.isRoot(), inUsualFolder };
}

bool LocationFinder::isVst3Bundle (const juce::File& file)
{
    // For Foo.vst3 the file Foo.vst3/Contents/x86_64-win/Foo.vst3 has to exist; an emptied bundle
    // folder does not pass.
    return file.isDirectory()
           && file.getChildFile ("Contents").getChildFile ("x86_64-win").getChildFile (file.getFileName()).existsAsFile();
}

juce::File LocationFinder::findParentOfFirstHit (const juce::File& folder, int whatToLookFor, const std::function<bool (const juce::File&)>& accept) const
{
    const auto hit = searchFirst (folder, whatToLookFor, fileName);

    // The test for no hit comes first, so accept sees real entries only. An empty accept takes any
    // hit, and calling it would throw.
    if (hit == juce::File() || (accept != nullptr && ! accept (hit)))
        return {};

    // The row's name goes below the proposed folder, so a hit at D:\Plugs\Foo.vst3 gives D:\Plugs.
    return hit.getParentDirectory();
}

juce::String LocationFinder::vendor (const juce::File& folder) const
{
    return folders::vendor (folder.getFullPathName(), vendorFolder);
}

LocationFinder::Proposal LocationFinder::findVst3 (const juce::String& programFiles) const
{
    const juce::File vst3 (folders::vst3 (programFiles));
    const auto [stored, searchStored, proposeStored] = getStoredFolder ({ vst3 });
    juce::File parent;

    if (stored != juce::File() && isVst3Bundle (stored.getChildFile (fileName)))
        return { stored, "Package found in old location" };

    // existsAsFile is false for a folder, so one of this name that is no bundle falls through to
    // the searches.
    if (stored != juce::File() && stored.getChildFile (fileName).existsAsFile())
        return { stored, "File found in old location" };

    // Only the first folder of the name that a search finds counts.
    if (searchStored && (parent = findParentOfFirstHit (stored, juce::File::findDirectories, isVst3Bundle)) != juce::File())
        return { parent, "Package found after search in old location" };

    if (searchStored && (parent = findParentOfFirstHit (stored, juce::File::findFiles)) != juce::File())
        return { parent, "File found after search in old location" };

    if (vst3.isDirectory() && (parent = findParentOfFirstHit (vst3, juce::File::findDirectories, isVst3Bundle)) != juce::File())
        return { parent, "Package found after search in preferred location" };

    if (vst3.isDirectory() && (parent = findParentOfFirstHit (vst3, juce::File::findFiles)) != juce::File())
        return { parent, "Binary found after search in preferred location" };

    // Reached when every search came back empty; the row stays ticked and logs no status.
    if (proposeStored)
        return { stored };

    return { vendor (vst3) };
}

LocationFinder::Proposal LocationFinder::findVst2 (const juce::String& programFiles) const
{
    const juce::File steinberg (folders::steinbergVst (programFiles));
    const juce::File plain (folders::plainVst (programFiles));
    const juce::File common (folders::commonVst2 (programFiles));
    const auto [stored, searchStored, proposeStored] = getStoredFolder ({ steinberg, plain, common });
    juce::File parent;

    if (stored != juce::File() && stored.getChildFile (fileName).existsAsFile())
        return { stored, "File found in old location" };

    if (searchStored && (parent = findParentOfFirstHit (stored, juce::File::findFiles)) != juce::File())
        return { parent };

    // The list's order decides between several hits: one in the first folder hides those in the
    // others.
    for (const auto& folder : { steinberg, plain, common })
        if (folder.isDirectory() && (parent = findParentOfFirstHit (folder, juce::File::findFiles)) != juce::File())
            return { parent };

    if (proposeStored)
        return { stored };

    // An existing vendor folder outranks the list's order: if only the third usual folder has one,
    // it wins although the first exists.
    for (const auto& folder : { steinberg, plain, common })
        if (juce::File (vendor (folder)).isDirectory())
            return { vendor (folder) };

    for (const auto& folder : { steinberg, plain, common })
        if (folder.isDirectory())
            return { vendor (folder) };

    // None of the usual folders exists here, so the proposal names a folder still to be created.
    return { vendor (plain) };
}

LocationFinder::Proposal LocationFinder::findAax (const juce::String& programFiles) const
{
    const juce::File plugIns (folders::avidPlugIns (programFiles));
    const juce::File vendorFolderBelow (vendor (plugIns));
    const auto [stored, searchStored, proposeStored] = getStoredFolder ({ plugIns });
    juce::File parent;

    // The row's target is a folder in this format, and its name alone decides: no check of its
    // contents as in findVst3.
    if (stored != juce::File() && stored.getChildFile (fileName).isDirectory())
        return { stored, "File found in old location" };

    if (searchStored && (parent = findParentOfFirstHit (stored, juce::File::findDirectories)) != juce::File())
        return { parent };

    if (plugIns.isDirectory() && (parent = findParentOfFirstHit (plugIns, juce::File::findDirectories)) != juce::File())
        return { parent };

    if (proposeStored)
        return { stored };

    // Without Avid's folder there is no AAX host to install for.
    return { vendorFolderBelow, {}, vendorFolderBelow.isDirectory() || plugIns.isDirectory() };
}
} // namespace engine
