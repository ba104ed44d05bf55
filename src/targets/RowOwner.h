#pragma once

#include "engine/TargetQuestions.h"
#include "payload/Archive.h"
#include "settings/KestruneProperties.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace targets
{
/** What the install rows need of the component that owns them: the
    product's name, the program-files folders, the product archive, the
    settings, the animator, and the answers to their file work's questions
    (boxes here; the status line and the window kept alive during a long
    write are the owner's). The main component is one; the rows are declared
    here so that they know nothing above it. Message thread only.
*/
class RowOwner : public engine::TargetQuestions
{
public:
    class PluginLocationInstaller;
    class PlugLocationInstallerVST_32;
    class PlugLocationInstallerVST_64;
    class PlugLocationInstallerVST3_32;
    class PlugLocationInstallerVST3_64;
    class PlugLocationInstallerAAX_64;
    class LibraryInstaller;

    //==============================================================================
    // The questions, as boxes
    engine::RetryIgnoreCancel askRetryIgnoreCancel (const juce::String& message) override;
    void showInformation (const juce::String& title, const juce::String& message) override;

    /** Behind a progress window that shows when the search takes long. */
    juce::Array<juce::File> findFiles (const juce::File& folder, const juce::String& patterns) override;

    //==============================================================================
    // What the rows read and keep
    virtual const juce::String& getProductName() const = 0;

    /** The program-files folder for 32-bit programs, or for 64-bit ones
        (empty on a 32-bit system). */
    virtual const juce::String& getProgramFilesFolder (bool for64Bit) const = 0;

    virtual payload::Archive& getArchive() = 0;
    virtual settings::KestruneProperties& getSettings() = 0;

    /** What fades the rows' overlays. */
    virtual juce::ComponentAnimator& getAnimator() = 0;
};
} // namespace targets
