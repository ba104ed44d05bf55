#pragma once

#include "targets/PluginLocationInstaller.h"

namespace targets
{
/** Installs the 64-bit VST3 plug-in file. */
class RowOwner::PlugLocationInstallerVST3_64 : public RowOwner::PluginLocationInstaller
{
public:
    using PluginLocationInstaller::PluginLocationInstaller;

    juce::String getKindName() override;
    bool is64Bit() override;
    juce::File getInitialLocation() override;
    juce::String getArchivePath() override;
    juce::String getFileName() override;
};
} // namespace targets
