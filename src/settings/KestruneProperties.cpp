/*
 * Gives JUCE's ApplicationProperties its storage options in the constructor, before a value can be
 * read or written. Reads and writes then go through the per-user settings object, which JUCE opens
 * when it is first asked for.
 */
#include "settings/KestruneProperties.h"

#include "platform/ApplicationName.h"
#include "settings/VendorFolder.h"

namespace settings
{
juce::PropertiesFile::Options KestruneProperties::getStorageOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = applicationName;
    options.filenameSuffix = "settings";
    // With the vendor folder "Orvane" and an application called Demo this is "Orvane/Demo".
    // Changing either part makes the program look elsewhere for settings that were saved before.
    options.folderName = juce::String (vendorFolder) + "/" + applicationName;
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = true;
    options.doNotSave = false;
    // Each change restarts this delay, so a burst of setValue calls ends in one write.
    options.millisecondsBeforeSaving = 100;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.processLock = nullptr;
    return options;
}

KestruneProperties::KestruneProperties()
{
    properties.setStorageParameters (getStorageOptions());
}

KestruneProperties::~KestruneProperties()
{
    // Writes a change that is still waiting for its 100 ms timer.
    properties.closeFiles();
}

juce::String KestruneProperties::getValue (const juce::String& key, const juce::String& defaultValue)
{
    if (auto* user = properties.getUserSettings())
        return user->getValue (key, defaultValue);

    return defaultValue;
}

void KestruneProperties::setValue (const juce::String& key, const juce::String& value)
{
    if (auto* user = properties.getUserSettings())
        user->setValue (key, value);
}
} // namespace settings
