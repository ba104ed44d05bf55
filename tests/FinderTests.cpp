// Where the plug-in rows propose to install (LocationFinder), worked out on
// real folder trees below a program-files root of each test's own.

#include "engine/LocationFinder.h"
#include "support/TestFiles.h"

using namespace testing_support;
using namespace engine;

namespace
{
// The tables write paths with "/" on each platform; this turns them into the platform's own
// separators below root.
juce::File below (const juce::File& root, const juce::String& relative)
{
    return root.getChildFile (relative.replaceCharacter ('/', juce::File::getSeparatorChar()));
}

/** `folder` made a VST3 bundle of the product: its binary at Contents/x86_64-win. */
juce::String bundle (const juce::String& folder)
{
    // Just the path of the binary: bundle ("Old") gives
    // "Old/Lumetra.vst3/Contents/x86_64-win/Lumetra.vst3". The folders of the bundle come into
    // being when check makes that file.
    return folder + "/Lumetra.vst3/Contents/x86_64-win/Lumetra.vst3";
}

/** The search the rows make, without its window: the first entry of the
    name in a walk that lists a folder before what lies in it. */
juce::File searchFirst (const juce::File& folder, int whatToLookFor, const juce::String& name)
{
    // The walk takes all names and compares them here, ignoring case, so "LUMETRA.DLL" is found
    // for "Lumetra.dll" on a file system that tells case apart too. whatToLookFor decides whether
    // files or folders can match.
    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", whatToLookFor, juce::File::FollowSymlinks::no))
        if (entry.getFile().getFileName().equalsIgnoreCase (name))
            return entry.getFile();

    // An empty File tells the finder that nothing of that name lies below the folder.
    return {};
}

/** The finder of each row kind, with the file or bundle the row writes. */
struct Kind
{
    const char* fileName;
    // A pointer to a member function, so that check can run one loop for the three finders, which
    // share their signature.
    LocationFinder::Proposal (LocationFinder::*find) (const juce::String&) const;
};

const Kind vst3Kind { "Lumetra.vst3", &LocationFinder::findVst3 };
const Kind vst2Kind { "Lumetra.dll", &LocationFinder::findVst2 };
const Kind aaxKind { "Lumetra.aaxplugin", &LocationFinder::findAax };

struct FinderCase
{
    const char* what;
    // Parents are made along with an entry, so a case needs to list just the deepest paths.
    std::vector<juce::String> tree; // entries ending in "/" are folders, the others files
    juce::String stored; // the stored folder, relative to the root or absolute; "" stores nothing
    juce::String expected; // relative to the root
    juce::String log; // the one line for the log, "" for none
    // Cases leave this out unless they expect the row to be switched off, which happens in the AAX
    // table alone.
    bool ticked = true;
};

/** Builds each case's tree below a fresh root and asks the finder below its
    "Program Files". */
void check (const Kind& kind, const std::vector<FinderCase>& cases)
{
    for (const auto& c : cases)
    {
        // A new root for each case, so that nothing made for one case can be found in the next.
        TempFolder temp;
        const auto root = temp.folder;

        for (const auto& entry : c.tree)
        {
            if (entry.endsWithChar ('/'))
                below (root, entry.dropLastCharacters (1)).createDirectory();
            else
                makeFile (below (root, entry));
        }

        // An empty string has to stay empty, since joined to root it would name the root itself as
        // the stored folder. An absolute path passes unchanged, which the volume root case relies
        // on; "Old" becomes the full path of Old below root.
        const auto stored = c.stored.isEmpty() || juce::File::isAbsolutePath (c.stored) ? c.stored : below (root, c.stored).getFullPathName();
        // searchFirst takes the place of the rows' own search, so the finder runs here without a
        // window.
        const LocationFinder finder (stored, kind.fileName, "Orvane", searchFirst);
        // The finder gets just the 64-bit folder. What a case puts below "Program Files (x86)"
        // therefore lies outside its view.
        const auto proposal = (finder.*kind.find) (below (root, "Program Files").getFullPathName());

        // Turned back into the tables' notation: relative to the case's root and with "/", so that
        // expected can be compared as text.
        EXPECT_EQ (proposal.folder.getRelativePathFrom (root).replaceCharacter (juce::File::getSeparatorChar(), '/'), c.expected) << c.what;
        EXPECT_EQ (proposal.status, c.log) << c.what;
        EXPECT_EQ (proposal.ticked, c.ticked) << c.what;
    }
}

// These five are relative to a case's root and written without a closing slash, so a case can
// append "/" to make the folder itself or "/Orvane" for the vendor folder in it.
const juce::String vst3 = "Program Files/Common Files/VST3";
const juce::String steinberg = "Program Files/Steinberg/VSTPlugins";
const juce::String plain = "Program Files/VSTPlugins";
const juce::String common = "Program Files/Common Files/Steinberg/VST2";
const juce::String avid = "Program Files/Common Files/Avid/Audio/Plug-Ins";
} // namespace

// The order checked here is the stored folder itself, what lies below it, the VST3 folder, then
// the stored folder again if it lies in the VST3 folder, and last the vendor folder. The log line
// tells the steps apart: "Package" stands for a bundle, "File" for a plain file near the stored
// folder, "Binary" for one in the VST3 folder.
TEST (Finders, Vst3)
{
    // The proposal is the folder that holds the find, not the find itself: a bundle at
    // Old/Sub/Lumetra.vst3 gives "Old/Sub". In the case of the outer folder, the search for
    // folders stops at Old/Lumetra.vst3, which has no Contents and so is no bundle; the search for
    // files then reaches the inner binary, and its parent x86_64-win is proposed.
    check (vst3Kind, {
                         { "a bundle in the stored folder beats one in the VST3 folder", { bundle ("Old"), bundle (vst3) }, "Old", "Old", "Package found in old location" },
                         { "the plain file in the stored folder", { "Old/Lumetra.vst3", bundle (vst3) }, "Old", "Old", "File found in old location" },
                         { "a bundle deeper in the stored folder", { bundle ("Old/Sub"), bundle (vst3) }, "Old", "Old/Sub", "Package found after search in old location" },
                         { "a file deeper in the stored folder", { "Old/Sub/Lumetra.vst3", bundle (vst3) }, "Old", "Old/Sub", "File found after search in old location" },
                         { "a folder named like the product is no bundle: the file inside it is found", { "Old/Lumetra.vst3/Lumetra.vst3" }, "Old", "Old/Lumetra.vst3", "File found after search in old location" },
                         { "a binary beside x86_64-win makes no bundle", { "Old/Lumetra.vst3/Contents/x86/Lumetra.vst3" }, "Old", "Old/Lumetra.vst3/Contents/x86", "File found after search in old location" },
                         { "only the first folder found counts, here the outer one that is no bundle", { bundle ("Old/Lumetra.vst3") }, "Old", "Old/Lumetra.vst3/Lumetra.vst3/Contents/x86_64-win", "File found after search in old location" },
                         { "a binary that is a folder makes no bundle and no file", { "Old/Lumetra.vst3/Contents/x86_64-win/Lumetra.vst3/" }, "Old", vst3 + "/Orvane", "" },
                         { "a stored folder holding nothing loses to a bundle in the VST3 folder", { "Old/", bundle (vst3 + "/Orvane") }, "Old", vst3 + "/Orvane", "Package found after search in preferred location" },
                         { "... and to a plain file there", { "Old/", vst3 + "/Sub/Lumetra.vst3" }, "Old", vst3 + "/Sub", "Binary found after search in preferred location" },
                         { "... and, lying in it, is proposed again when the VST3 folder holds nothing", { vst3 + "/Old/" }, vst3 + "/Old", vst3 + "/Old", "" },
                         { "a stored folder that is gone counts as none", { vst3 + "/Lumetra.vst3" }, "Gone", vst3, "Binary found after search in preferred location" },
                         { "nothing stored, nothing found", { vst3 + "/" }, "", vst3 + "/Orvane", "" },
                         { "not even a VST3 folder", {}, "Gone", vst3 + "/Orvane", "" },
                     });
}

// Searches go through the stored folder, then steinberg, plain and common. If they find nothing, a
// stored folder inside one of the three wins, then the first existing vendor folder, then the
// first existing one of the three with "/Orvane" added, and at last plain.
TEST (Finders, Vst2)
{
    // A log line appears just when the file lies directly in the stored folder. An existing vendor
    // folder counts for more than the order of the three: with steinberg empty and "/Orvane"
    // present in plain, plain is proposed.
    check (vst2Kind, {
                         { "the file in the stored folder", { "Old/Lumetra.dll", steinberg + "/Lumetra.dll" }, "Old", "Old", "File found in old location" },
                         { "a file deeper in the stored folder, name ignoring case", { "Old/Sub/LUMETRA.DLL", steinberg + "/Lumetra.dll" }, "Old", "Old/Sub", "" },
                         { "a folder named like the file", { "Old/Lumetra.dll/Lumetra.dll" }, "Old", "Old/Lumetra.dll", "" },
                         { "Steinberg's folder is searched first", { "Old/", steinberg + "/A/Lumetra.dll", plain + "/Lumetra.dll", common + "/Lumetra.dll" }, "Old", steinberg + "/A", "" },
                         { "then the plain one", { "Old/", steinberg + "/", plain + "/Orvane/Lumetra.dll", common + "/Lumetra.dll" }, "Old", plain + "/Orvane", "" },
                         { "then the common one", { "Old/", steinberg + "/", common + "/B/Lumetra.dll" }, "Old", common + "/B", "" },
                         { "a stored folder in a VST 2 folder holding nothing beats the defaults' empty folders", { common + "/Old/", steinberg + "/Orvane/", plain + "/Orvane/" }, common + "/Old", common + "/Old", "" },
                         { "the first vendor folder that exists", { steinberg + "/", plain + "/Orvane/", common + "/Orvane/" }, "", plain + "/Orvane", "" },
                         { "else the first VST 2 folder that exists", { plain + "/", common + "/" }, "", plain + "/Orvane", "" },
                         { "only Steinberg's", { steinberg + "/" }, "", steinberg + "/Orvane", "" },
                         { "only the common one", { common + "/" }, "", common + "/Orvane", "" },
                         { "none of them", {}, "Gone", plain + "/Orvane", "" },
                     });
}

// The bundle is recognised as a folder of the right name, whatever it holds. If the folder in avid
// does not exist, the vendor folder is still proposed, but the row is not ticked.
TEST (Finders, Aax)
{
    check (aaxKind, {
                        { "the bundle in the stored folder", { "Old/Lumetra.aaxplugin/", avid + "/Lumetra.aaxplugin/" }, "Old", "Old", "File found in old location" },
                        { "a bundle deeper in the stored folder", { "Old/Sub/Lumetra.aaxplugin/", avid + "/Lumetra.aaxplugin/" }, "Old", "Old/Sub", "" },
                        { "a file of that name is no bundle", { "Old/Lumetra.aaxplugin", avid + "/" }, "Old", avid + "/Orvane", "" },
                        { "a stored folder holding nothing loses to a bundle in Avid's folder", { "Old/", avid + "/Orvane/Lumetra.aaxplugin/" }, "Old", avid + "/Orvane", "" },
                        { "the vendor folder", { avid + "/Orvane/" }, "", avid + "/Orvane", "" },
                        { "Avid's folder without the vendor folder", { avid + "/" }, "", avid + "/Orvane", "" },
                        { "no Avid folder: switched off", {}, "Gone", avid + "/Orvane", "", false },
                        { "always below the 64-bit program-files folder", { "Program Files (x86)/Common Files/Avid/Audio/Plug-Ins/Lumetra.aaxplugin/" }, "", avid + "/Orvane", "", false },
                    });
}

TEST (Finders, AStoredFolderCountsWhereTheProductLiesOrInAUsualFolder)
{
    // What each finder looks for, and in which of its usual folders.
    struct Row
    {
        const char* name;
        // A reference, which is fine because the three kinds live at namespace scope and outlast
        // the rows.
        const Kind& kind;
        juce::String usual, entry; // entry: the product's file, or its bundle ending in "/"
        // They differ from row to row because the finders do not log alike: the VST3 finder
        // reports each of these finds, the other two just the one directly in the stored folder.
        juce::String foundInStored, foundBelowStored, foundInUsual; // the log lines
    };
    const Row rows[] = {
        { "VST3", vst3Kind, vst3, "Lumetra.vst3", "File found in old location", "File found after search in old location", "Binary found after search in preferred location" },
        { "VST 2", vst2Kind, steinberg, "Lumetra.dll", "File found in old location", "", "" },
        { "AAX", aaxKind, avid, "Lumetra.aaxplugin/", "File found in old location", "", "" },
    };

    // The volume that holds the temporary folder, and with it the trees that check builds, so a
    // walk from its root could reach them.
    auto volumeRoot = juce::File::getSpecialLocation (juce::File::tempDirectory);

    while (! volumeRoot.isRoot())
        volumeRoot = volumeRoot.getParentDirectory();

    for (const auto& r : rows)
    {
        SCOPED_TRACE (r.name);
        // The product is placed here in the first three cases, so the finder has a second choice
        // to fall back on when the stored folder does not count.
        const auto vendor = r.usual + "/Orvane";

        // A walk of the volume would find the product in the usual folder
        // too, and the VST3 finder would say it found it "in old location".
        check (r.kind, {
                           { "a volume's root is not searched", { vendor + "/" + r.entry }, volumeRoot.getFullPathName(), vendor, r.foundInUsual },
                           { "a folder holding the product", { "Old/" + r.entry, vendor + "/" + r.entry }, "Old", "Old", r.foundInStored },
                           { "a folder with the product below it", { "Old/Sub/" + r.entry, vendor + "/" + r.entry }, "Old", "Old/Sub", r.foundBelowStored },
                           { "an empty folder in a usual folder", { r.usual + "/Mine/" }, r.usual + "/Mine", r.usual + "/Mine", "" },
                           { "an empty folder elsewhere", { "Old/", r.usual + "/" }, "Old", vendor, "" },
                       });
    }
}
