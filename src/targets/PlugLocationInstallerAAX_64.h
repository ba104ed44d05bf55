#pragma once

#include "targets/PluginLocationInstaller.h"

namespace targets
{
/** Installs the AAX bundle, which holds the binaries of both bitnesses. */
class RowOwner::PlugLocationInstallerAAX_64 : public RowOwner::PluginLocationInstaller
{
public:
    using PluginLocationInstaller::PluginLocationInstaller;

    juce::String getKindName() override;
    bool is64Bit() override;
    juce::File getInitialLocation() override;
    juce::String getArchivePath() override;
    bool isPackage() override;
    juce::String getFileName() override;
};
} // namespace targets
