// The rows' proposals through the window: which stored key a row reads, that
// a finder's line reaches the log and its switch the row, and the library's
// fixed folder. What the finders propose for each tree is in FinderTests.

#include "settings/KestruneProperties.h"
#include "settings/VendorFolder.h"
#include "support/TestSupport.h"
#include "targets/HideSettingsComponent.h"
#include "targets/PluginLocationInstaller.h"

#include <utility>

using namespace testing_support;
using namespace engine;
using namespace settings;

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

const juce::String vst3 = "Program Files/Common Files/VST3";
const juce::String avid = "Program Files/Common Files/Avid/Audio/Plug-Ins";
} // namespace

TEST (RowFinders, TheFindersLineGoesToTheLogAndItsSwitchToTheRow)
{
    struct Case
    {
        const char* settingsId;
        std::vector<juce::String> tree;
        juce::String expected, log;
        bool ticked;
    };
    const Case cases[] = {
        { "VST3_64", { "Old/Lumetra.vst3" }, "Old", "File found in old location\n", true },
        // Avid's folder is looked for below the 64-bit program-files folder.
        { "AAX_64", { "Program Files (x86)/Common Files/Avid/Audio/Plug-Ins/Lumetra.aaxplugin/" }, avid + "/Orvane", "", false },
        { "VST_32", { "Program Files (x86)/VSTPlugins/Lumetra.dll" }, "Program Files (x86)/VSTPlugins", "", true },
    };

    for (const auto& c : cases)
    {
        const auto proposal = propose ("complete", c.settingsId, c.tree, { { "InstallLocation_" + juce::String (c.settingsId), "Old" } });
        EXPECT_EQ (proposal.folder, c.expected) << c.settingsId;
        EXPECT_EQ (proposal.log, c.log) << c.settingsId;
        EXPECT_EQ (proposal.ticked, c.ticked) << c.settingsId;
    }
}

TEST (RowFinders, TheProductKeyWinsOverTheGenericOne)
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

TEST (RowFinders, TheLibraryAlwaysProposesTheProductsCommonFolder)
{
    TempFolder old;
    makeFile (old / "Library.Lumetra/readme.txt");
    const auto proposal = propose ("six-rows", "ContentLibrary", {}, { { "InstallLocation_Lumetra_ContentLibrary", old.folder.getFullPathName() } });
    EXPECT_EQ (proposal.chosen.getFullPathName(), getCommonProductFolder ("Lumetra").getFullPathName());
    EXPECT_TRUE (proposal.overlay);
}

TEST (RowFinders, ABundleThatAKilledSwapLeftAsideIsBackUnderItsNameAtStartUp)
{
    // A run killed between the swap's two renames leaves the earlier bundle
    // aside and none under its name: the next start puts it back, where the
    // last run wrote (a folder outside the usual one, which the finder then
    // proposes for what it finds there) and where the finder proposes.
    struct Case
    {
        const char* what;
        juce::String folder, stored;
    };
    const Case cases[] = {
        { "in the stored folder", "Old", "Old" },
        { "in the proposed folder, nothing stored", avid + "/Orvane", {} },
    };

    for (const auto& c : cases)
    {
        CleanSettings clean;
        Installer installer ("complete");
        const auto root = installer.programFilesRoot.folder;
        below (root, avid).createDirectory();
        const auto folder = below (root, c.folder);
        const auto aside = folder / ".Lumetra.aaxplugin.0badc0de.kestrune-old";
        makeFile (aside / "Contents/x64/Lumetra.aaxplugin", "the earlier version");
        makeFile (folder / ".Lumetra.aaxplugin.0badc0de.kestrune-partial/Contents/x64/Lumetra.aaxplugin", "half of the new one");

        if (c.stored.isNotEmpty())
            installer.component->getSettings().setValue ("InstallLocation_AAX_64", below (root, c.stored).getFullPathName());

        installer.agree();
        const auto bundle = folder / "Lumetra.aaxplugin";
        EXPECT_EQ ((bundle / "Contents/x64/Lumetra.aaxplugin").loadFileAsString(), "the earlier version") << c.what;
        EXPECT_FALSE (aside.exists()) << c.what;
        EXPECT_EQ (installer.row ("AAX_64")->locationChooser.getCurrentFile(), folder) << c.what;
        EXPECT_TRUE (installer.component->setupLog.getView().getText().contains ("Package put back that an interrupted run had moved aside: " + bundle.getFullPathName() + "\n"))
            << c.what << ": " << installer.component->setupLog.getView().getText();
    }
}
