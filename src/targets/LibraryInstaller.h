/*
 * Declares the row whose folder the program fixes itself, so the start location takes no account
 * of stored settings.
 */
#pragma once

#include "targets/PluginLocationInstaller.h"

namespace targets
{
/** Installs the product's content library into its all-users folder. */
class RowOwner::LibraryInstaller : public RowOwner::PluginLocationInstaller
{
public:
    using PluginLocationInstaller::PluginLocationInstaller;

    bool hidesSettings() override;
    juce::String getDisplayName() override;
    juce::String getKindName() override;
    bool is64Bit() override;
    juce::File getInitialLocation() override;
    juce::String getSettingsId() override;
    juce::String getArchivePath() override;
    // Decides whether installTarget extracts a whole folder or stages a single file.
    bool isPackage() override;
    juce::String getFilePattern() override;
    // One level above the initial location: C:\ProgramData\Orvane for C:\ProgramData\Orvane\Demo.
    juce::File getFixedFolderAbove() override;
    juce::String getFileName() override;
};
} // namespace targets
