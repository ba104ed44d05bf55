#pragma once

#include "targets/PluginLocationInstaller.h"

/** Installs the 32-bit VST 2 plug-in file. */
class MainContentComponent::PlugLocationInstallerVST_32 : public MainContentComponent::PluginLocationInstaller
{
public:
    using PluginLocationInstaller::PluginLocationInstaller;

    juce::String getKindName() override;
    bool is64Bit() override;
    juce::File getInitialLocation() override;
    juce::String getArchivePath() override;
    juce::String getFileName() override;
};
