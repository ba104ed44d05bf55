/*
 * Checks where settings are kept, when they reach the disk and how keys are looked up. The tests
 * that store or read values use the settings file of the user who runs them, so CleanSettings
 * deletes its folder before and after. It has to be declared before the settings object: destroyed
 * last, it also removes what that object saves on its way out. Results are read back through a
 * second object or from the file itself, which shows what was saved and not just what is in
 * memory.
 */
#include "platform/Platform.h"
#include "settings/KestruneProperties.h"
#include "settings/VendorFolder.h"
#include "support/TestSupport.h"

using namespace testing_support;
using namespace settings;

namespace
{
juce::File userFile()
{
    return KestruneProperties::getStorageOptions().getDefaultFile();
}

struct CleanSettings
{
    CleanSettings() { userFile().getParentDirectory().deleteRecursively(); }
    ~CleanSettings() { userFile().getParentDirectory().deleteRecursively(); }
};
} // namespace

TEST (Settings, NothingIsWrittenUntilAValueChangesThenItIsSavedAfter100ms)
{
    CleanSettings clean;
    KestruneProperties settings;
    EXPECT_EQ (settings.getValue ("InstallLocation_VST3_64"), "");
    // Three times the saving delay: reading a missing key must not count as a change.
    pump (300);
    EXPECT_FALSE (userFile().exists());

    settings.setValue ("InstallLocation_VST3_64", "/some/folder");
    // No messages have been dispatched since the change, so the delayed save cannot have run yet.
    EXPECT_FALSE (userFile().exists());
    pump (400);
    ASSERT_TRUE (userFile().existsAsFile());

    auto xml = juce::parseXML (userFile());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "PROPERTIES");
    auto* value = xml->getChildByName ("VALUE");
    ASSERT_NE (value, nullptr);
    EXPECT_EQ (value->getStringAttribute ("name"), "InstallLocation_VST3_64");
    EXPECT_EQ (value->getStringAttribute ("val"), "/some/folder");
}

TEST (Settings, AValueSetJustBeforeTheEndSurvives)
{
    CleanSettings clean;
    {
        // The inner scope ends without pumping messages, so the save timer gets no chance and the
        // destructor has to write the value.
        KestruneProperties settings;
        settings.setValue ("InstallLocation_Lumetra_VST3_64", "/last/minute");
    }
    KestruneProperties reread;
    EXPECT_EQ (reread.getValue ("InstallLocation_Lumetra_VST3_64"), "/last/minute");
}

TEST (Settings, KeysIgnoreCaseForReadingAndReplacing)
{
    CleanSettings clean;
    {
        KestruneProperties settings;
        settings.setValue ("installlocation_vst3_64", "/lower");
        EXPECT_EQ (settings.getValue ("InstallLocation_VST3_64"), "/lower");
        settings.setValue ("InstallLocation_VST3_64", "/replaced");
    }
    auto xml = juce::parseXML (userFile());
    ASSERT_NE (xml, nullptr);
    // A single element shows that the second spelling replaced the first entry and did not add one
    // beside it.
    EXPECT_EQ (xml->getNumChildElements(), 1);
    EXPECT_EQ (xml->getChildElement (0)->getStringAttribute ("val"), "/replaced");
}

TEST (Settings, AMalformedFileReadsAsEmpty)
{
    CleanSettings clean;
    // The text breaks off in the middle of an attribute, so it does not parse as XML and the
    // caller's default must come back.
    makeFile (userFile(), "<PROPERTIES><VALUE name=\"InstallLocation_VST_64\" val=");
    KestruneProperties settings;
    EXPECT_EQ (settings.getValue ("InstallLocation_VST_64", "default"), "default");
}

TEST (Settings, CommonProductFolderIsBesideTheAllUsersSettingsAndNothingIsCreated)
{
    const auto folder = getCommonProductFolder ("Lumetra");
    EXPECT_EQ (folder.getParentDirectory().getFileName(), "Orvane");
    // Asking for the path must not create the folder.
    EXPECT_FALSE (folder.exists());

#if JUCE_WINDOWS
    auto options = KestruneProperties::getStorageOptions();
    options.commonToAllUsers = true;
    // Two steps up: from the file to its folder, then to the folder around that.
    const auto allUsersRoot = options.getDefaultFile().getParentDirectory().getParentDirectory();
    EXPECT_EQ (folder, allUsersRoot.getChildFile ("Lumetra"));
#else
    // Not JUCE's /var here: in the user's own tree, as the program-files folder.
    EXPECT_EQ (folder, juce::File (platform::getProgramFilesFolder()).getSiblingFile ("ProgramData/Orvane/Lumetra"));
    EXPECT_TRUE (folder.isAChildOf (juce::File::getSpecialLocation (juce::File::userHomeDirectory)));
#endif
}

TEST (Settings, TheAllUsersFileIsAReadOnlyFallback)
{
    CleanSettings clean;
    auto options = KestruneProperties::getStorageOptions();
    options.commonToAllUsers = true;
    const auto common = options.getDefaultFile();

    // An existing file may belong to a real installation. Going on would overwrite it and then
    // delete it at the end.
    if (common.exists())
        GTEST_SKIP() << common.getFullPathName() << " exists already";

    juce::PropertiesFile allUsers (options);
    allUsers.setValue ("InstallLocation_AAX_64", "/from/all/users");

    // Saved explicitly because the file must be on disk before the settings below are opened. An
    // ordinary account may not be allowed to write there.
    if (! allUsers.save())
        GTEST_SKIP() << "cannot write " << common.getFullPathName();

    const auto before = common.loadFileAsString();
    {
        // The scope ends before the files are compared, so whatever this object still has to save
        // is written by then.
        KestruneProperties settings;
        EXPECT_EQ (settings.getValue ("installlocation_aax_64"), "/from/all/users");
        // The new value goes to the user's file and hides the shared one, whose text must stay
        // exactly as it was.
        settings.setValue ("InstallLocation_AAX_64", "/per/user");
        EXPECT_EQ (settings.getValue ("InstallLocation_AAX_64"), "/per/user");
    }
    EXPECT_EQ (common.loadFileAsString(), before);
    EXPECT_TRUE (userFile().loadFileAsString().contains ("/per/user"));
    common.getParentDirectory().getParentDirectory().deleteRecursively();
}
