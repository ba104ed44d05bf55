// Where the plug-in rows propose to install, worked out on real folder trees
// below each installer's own program-files root.

#include "settings/KestruneProperties.h"
#include "settings/VendorFolder.h"
#include "support/TestSupport.h"
#include "targets/HideSettingsComponent.h"
#include "targets/PluginLocationInstaller.h"

#include <utility>

using namespace testing_support;

namespace
{
struct CleanSettings
{
    CleanSettings() { folder().deleteRecursively(); }
    ~CleanSettings() { folder().deleteRecursively(); }
    static juce::File folder() { return KestruneProperties::getStorageOptions().getDefaultFile().getParentDirectory(); }
};

juce::File below (const juce::File& root, const juce::String& relative)
{
    return root.getChildFile (relative.replaceCharacter ('/', juce::File::getSeparatorChar()));
}

/** `folder` made a VST3 bundle of the product: its binary at Contents/x86_64-win. */
juce::String bundle (const juce::String& folder)
{
    return folder + "/Lumetra.vst3/Contents/x86_64-win/Lumetra.vst3";
}

struct Proposal
{
    juce::String folder; // relative to the program-files root
    juce::File chosen;
    juce::String log; // everything the start-up search wrote into the log view
    bool ticked = true;
    bool overlay = false;
};

/** Builds `tree` below a fresh installer's program-files root (entries ending
    in "/" are folders, the others files), stores `settings` (key, folder
    relative to the root, or an absolute path as it is), runs the start-up
    search and reads what the row proposes. */
Proposal propose (const char* archive,
                  const juce::String& settingsId,
                  const std::vector<juce::String>& tree,
                  const std::vector<std::pair<juce::String, juce::String>>& settings)
{
    CleanSettings clean;
    Installer installer (archive);
    const auto root = installer.programFilesRoot.folder;

    for (const auto& entry : tree)
    {
        if (entry.endsWithChar ('/'))
            below (root, entry.dropLastCharacters (1)).createDirectory();
        else
            makeFile (below (root, entry));
    }

    for (const auto& [key, folder] : settings)
        installer.component->getSettings().setValue (key, juce::File::isAbsolutePath (folder) ? folder : below (root, folder).getFullPathName());

    installer.agree();
    auto* row = installer.row (settingsId);

    if (row == nullptr)
    {
        ADD_FAILURE() << "no row " << settingsId;
        return {};
    }

    const auto chosen = row->locationChooser.getCurrentFile();
    return { chosen.getRelativePathFrom (root).replaceCharacter (juce::File::getSeparatorChar(), '/'),
             chosen,
             installer.component->setupLog.getView().getText(),
             row->enableToggle.getToggleState(),
             row->hideSettings->isVisible() };
}

struct FinderCase
{
    const char* what;
    std::vector<juce::String> tree;
    juce::String stored; // below the generic key; "" stores nothing
    juce::String expected;
    juce::String log; // the one line expected in the log, "" for none
    bool ticked = true;
};

void check (const char* archive, const juce::String& settingsId, const std::vector<FinderCase>& cases)
{
    for (const auto& c : cases)
    {
        std::vector<std::pair<juce::String, juce::String>> settings;

        if (c.stored.isNotEmpty())
            settings.push_back ({ "InstallLocation_" + settingsId, c.stored });

        const auto proposal = propose (archive, settingsId, c.tree, settings);
        EXPECT_EQ (proposal.folder, c.expected) << c.what;
        EXPECT_EQ (proposal.log, c.log.isEmpty() ? juce::String() : c.log + "\n") << c.what;
        EXPECT_EQ (proposal.ticked, c.ticked) << c.what;
    }
}

const juce::String vst3 = "Program Files/Common Files/VST3";
const juce::String steinberg = "Program Files/Steinberg/VSTPlugins";
const juce::String plain = "Program Files/VSTPlugins";
const juce::String common = "Program Files/Common Files/Steinberg/VST2";
const juce::String avid = "Program Files/Common Files/Avid/Audio/Plug-Ins";
} // namespace

TEST (Finders, Vst3)
{
    check ("complete", "VST3_64", {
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

TEST (Finders, Vst2)
{
    check ("complete", "VST_64", {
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

TEST (Finders, Aax)
{
    check ("complete", "AAX_64", {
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
        const char* settingsId;
        juce::String usual, entry; // entry: the product's file, or its bundle ending in "/"
        juce::String foundInStored, foundBelowStored, foundInUsual; // the log lines
    };
    const Row rows[] = {
        { "VST3_64", vst3, "Lumetra.vst3", "File found in old location", "File found after search in old location", "Binary found after search in preferred location" },
        { "VST_64", steinberg, "Lumetra.dll", "File found in old location", "", "" },
        { "AAX_64", avid, "Lumetra.aaxplugin/", "File found in old location", "", "" },
    };

    auto volumeRoot = juce::File::getSpecialLocation (juce::File::tempDirectory);

    while (! volumeRoot.isRoot())
        volumeRoot = volumeRoot.getParentDirectory();

    for (const auto& r : rows)
    {
        SCOPED_TRACE (r.settingsId);
        const auto vendor = r.usual + "/Orvane";

        // A walk of the volume would find the product in the usual folder
        // too, and the VST3 finder would say it found it "in old location".
        check ("complete", r.settingsId, {
                                             { "a volume's root is not searched", { vendor + "/" + r.entry }, volumeRoot.getFullPathName(), vendor, r.foundInUsual },
                                             { "a folder holding the product", { "Old/" + r.entry, vendor + "/" + r.entry }, "Old", "Old", r.foundInStored },
                                             { "a folder with the product below it", { "Old/Sub/" + r.entry, vendor + "/" + r.entry }, "Old", "Old/Sub", r.foundBelowStored },
                                             { "an empty folder in a usual folder", { r.usual + "/Mine/" }, r.usual + "/Mine", r.usual + "/Mine", "" },
                                             { "an empty folder elsewhere", { "Old/", r.usual + "/" }, "Old", vendor, "" },
                                         });
    }
}

TEST (Finders, TheProductKeyWinsOverTheGenericOne)
{
    struct Case
    {
        const char* what;
        std::vector<std::pair<juce::String, juce::String>> settings;
        juce::String expected;
    };
    const Case cases[] = {
        { "both", { { "InstallLocation_Lumetra_VST3_64", "A" }, { "InstallLocation_VST3_64", "B" } }, "A" },
        { "generic only", { { "InstallLocation_VST3_64", "B" } }, "B" },
        { "another product's key", { { "InstallLocation_Other_VST3_64", "A" } }, vst3 + "/Orvane" },
        { "a product key naming no folder still shadows the generic key", { { "InstallLocation_Lumetra_VST3_64", "Gone" }, { "InstallLocation_VST3_64", "B" } }, vst3 + "/Orvane" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (propose ("complete", "VST3_64", { "A/Lumetra.vst3", "B/Lumetra.vst3" }, c.settings).folder, c.expected) << c.what;
}

TEST (Finders, TheLibraryAlwaysProposesTheProductsCommonFolder)
{
    TempFolder old;
    makeFile (old / "Library.Lumetra/readme.txt");
    const auto proposal = propose ("six-rows", "ContentLibrary", {}, { { "InstallLocation_Lumetra_ContentLibrary", old.folder.getFullPathName() } });
    EXPECT_EQ (proposal.chosen.getFullPathName(), getCommonProductFolder ("Lumetra").getFullPathName());
    EXPECT_TRUE (proposal.overlay);
}
