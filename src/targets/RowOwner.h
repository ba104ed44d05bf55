#pragma once

// Layer targets (kestrune_targets): depends on engine, settings, payload, platform; juce_gui_basics.

#include "engine/ArchiveFolderExtraction.h"
#include "settings/KestruneProperties.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** What the install rows and the engine need of the component that owns
    them: the product's name, the program-files folders, the product archive,
    the settings, the animator and the status line. The main component is
    one; the rows are declared here so that they know nothing above it.
    Message thread only.
*/
class RowOwner
{
public:
    class PluginLocationInstaller;
    class PlugLocationInstallerVST_32;
    class PlugLocationInstallerVST_64;
    class PlugLocationInstallerVST3_32;
    class PlugLocationInstallerVST3_64;
    class PlugLocationInstallerAAX_64;
    class LibraryInstaller;

    virtual ~RowOwner() = default;

    /** One line into the log view and, when it changed, under the percentage. */
    virtual void showStatus (const juce::String& text) = 0;

    /** Called during the write of a row's file or bundle, after every block,
        with the row's bytes written so far: a single write can take long, and
        the owner keeps the window alive from here. */
    virtual void onBytesWritten (juce::int64 bytesOfRowSoFar) = 0;

    //==============================================================================
    juce::String programFilesFolder;
    juce::String programFiles64Folder;
    juce::String productName;
    std::unique_ptr<payload::Archive> archive;
    KestruneProperties settings;
    juce::ComponentAnimator animator;
};
