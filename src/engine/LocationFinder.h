#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <initializer_list>

namespace engine
{
/** Where a plug-in row proposes to install: the folder of an earlier
    installation of its file or bundle (in the folder stored by an earlier
    run, below it, or below the format's usual folders), else the stored
    folder where it may be proposed empty, else the vendor's folder in the
    format's usual folder. Searches the disk only through the callback, so
    that the rows' window shows a long search and a test walks a tree
    itself. Needs juce_core only.
*/
class LocationFinder
{
public:
    /** The first entry named `name` (ignoring case) that a search of the
        tree below `folder` finds, files or folders as `whatToLookFor` says
        (juce::File::findFiles, findDirectories); juce::File() when none. */
    using SearchFirst = std::function<juce::File (const juce::File& folder, int whatToLookFor, const juce::String& name)>;

    /** What a row proposes. */
    struct Proposal
    {
        Proposal (const juce::File& folderToUse, const juce::String& statusToUse = {}, bool tickedToUse = true)
            : folder (folderToUse), status (statusToUse), ticked (tickedToUse) {}

        juce::File folder;
        juce::String status; // the line for the log view, "" for none
        bool ticked = true; // false: the row starts switched off
    };

    /** `storedLocation` is what the settings hold for the row (may be empty,
        relative or gone), `fileName` the row's file or bundle folder,
        `vendorFolder` the folder below the usual ones that the vendor's
        plug-ins go to. */
    LocationFinder (const juce::String& storedLocation, const juce::String& fileName, const juce::String& vendorFolder, SearchFirst searchFirst);

    /** The finders per format, below the program-files folder `programFiles`. */
    Proposal findVst3 (const juce::String& programFiles) const;
    Proposal findVst2 (const juce::String& programFiles) const;
    Proposal findAax (const juce::String& programFiles) const;

    /** The folder read from the settings as the finders may use it. */
    struct StoredFolder
    {
        juce::File folder; // juce::File() unless an existing folder is stored
        bool searchable = false; // the tree below it may be searched
        bool proposedEmpty = false; // proposed even where nothing of the product lies in it
    };

    /** The tree below a volume's root ("/", "C:\") is never searched: that
        walks the whole disk and finds other users' plug-in folders. Holding
        nothing of the product, the folder is proposed again only where it is
        or lies in one of `usualFolders`; anywhere else the finder goes on as
        if nothing were stored. */
    StoredFolder getStoredFolder (std::initializer_list<juce::File> usualFolders) const;

    /** An existing folder holding Contents/x86_64-win/<its own name> as a file. */
    static bool isVst3Bundle (const juce::File& file);

private:
    /** The folder holding the first entry of the row's name that a search
        below `folder` finds, when `accept` (if given) takes that entry;
        else juce::File(). */
    juce::File findParentOfFirstHit (const juce::File& folder, int whatToLookFor, const std::function<bool (const juce::File&)>& accept = {}) const;

    juce::String vendor (const juce::File& folder) const;

    const juce::String storedLocation, fileName, vendorFolder;
    const SearchFirst searchFirst;
};
} // namespace engine
