// The location finders of the plug-in rows: where an earlier installation
// of this target lies, or else the format's usual folder.

#include "targets/PluginLocationInstaller.h"
#include "targets/SearchFileThread.h"

namespace
{
/** The parent of the first hit of a search, when there is one. */
bool searchFirstParent (const juce::File& folder, int what, const juce::String& name, juce::File& parent, juce::File* firstHit = nullptr)
{
    juce::File hit;

    if (! searchFirst (folder, what, name, hit))
        return false;

    if (firstHit != nullptr)
        *firstHit = hit;

    parent = hit.getParentDirectory();
    return true;
}
} // namespace

juce::File RowOwner::PluginLocationInstaller::findVst3Location (const juce::String& programFiles)
{
    const auto name = getFileName();
    const juce::File vst3 (folders::vst3 (programFiles));
    const auto [stored, searchStored, proposeStored] = getStoredFolder ({ vst3 });
    const auto storedSet = stored != juce::File();
    juce::File parent, hit;

    if (storedSet && isVst3Bundle (stored.getChildFile (name)))
    {
        owner->showStatus ("Package found in old location");
        return stored;
    }

    if (storedSet && stored.getChildFile (name).existsAsFile())
    {
        owner->showStatus ("File found in old location");
        return stored;
    }

    if (searchStored && searchFirstParent (stored, juce::File::findDirectories, name, parent, &hit) && isVst3Bundle (hit))
    {
        owner->showStatus ("Package found after search in old location");
        return parent;
    }

    if (searchStored && searchFirstParent (stored, juce::File::findFiles, name, parent))
    {
        owner->showStatus ("File found after search in old location");
        return parent;
    }

    if (vst3.isDirectory() && searchFirstParent (vst3, juce::File::findDirectories, name, parent, &hit) && isVst3Bundle (hit))
    {
        owner->showStatus ("Package found after search in preferred location");
        return parent;
    }

    if (vst3.isDirectory() && searchFirstParent (vst3, juce::File::findFiles, name, parent))
    {
        owner->showStatus ("Binary found after search in preferred location");
        return parent;
    }

    if (proposeStored)
        return stored;

    return juce::File (folders::vst3Vendor (programFiles));
}

juce::File RowOwner::PluginLocationInstaller::findVst2Location (const juce::String& programFiles)
{
    const auto name = getFileName();
    const juce::File steinberg (folders::steinbergVst (programFiles));
    const juce::File plain (folders::plainVst (programFiles));
    const juce::File common (folders::commonVst2 (programFiles));
    const auto [stored, searchStored, proposeStored] = getStoredFolder ({ steinberg, plain, common });
    const auto storedSet = stored != juce::File();
    juce::File parent;

    if (storedSet && stored.getChildFile (name).existsAsFile())
    {
        owner->showStatus ("File found in old location");
        return stored;
    }

    if (searchStored && searchFirstParent (stored, juce::File::findFiles, name, parent))
        return parent;

    for (const auto& folder : { steinberg, plain, common })
        if (folder.isDirectory() && searchFirstParent (folder, juce::File::findFiles, name, parent))
            return parent;

    if (proposeStored)
        return stored;

    for (const auto& folder : { steinberg, plain, common })
        if (juce::File (folders::vendor (folder.getFullPathName())).isDirectory())
            return juce::File (folders::vendor (folder.getFullPathName()));

    for (const auto& folder : { steinberg, plain, common })
        if (folder.isDirectory())
            return juce::File (folders::vendor (folder.getFullPathName()));

    return juce::File (folders::vendor (plain.getFullPathName()));
}
