#pragma once

// Layer wizard (kestrune_wizard): depends on targets, setuplog and the layers below.

#include "engine/SpaceByDrive.h"
#include "engine/TargetFiles.h"
#include "payload/ArchiveLayout.h"
#include "setuplog/SetupLogWindow.h"
#include "targets/RowOwner.h"

#include <juce_gui_basics/juce_gui_basics.h>

class MyLookAndFeel;

/** What the operating system says about itself, read once at start-up. */
struct SystemFacts
{
    bool is64Bit = false;
    juce::String programFilesFolder;
    juce::String logonName;

    static SystemFacts fromPlatform();
};

/** The main window's content and the owner of the installer's state: the
    product archive and its metadata, the licence screen, the target rows, the
    buttons, the progress box, the setup log window and the settings.

    Everything here runs on the message thread. Long work runs inside a button
    callback or the start command and keeps the window alive through the 50 ms
    message-loop runs of setProgress and showStatus, and during a long write
    through onBytesWritten, so any handler may be re-entered while it runs.
*/
class MainContentComponent : public juce::Component,
                             public RowOwner,
                             public juce::Button::Listener
{
public:
    class LicenseScreen;
    class ProgressComponent;

    /** `parts` is the stored product archive, read where it lies (it must
        outlive this component), and `facts` the system's answers; tests hand
        in their own. */
    MainContentComponent (const juce::String& commandLine,
                          MyLookAndFeel* lookAndFeel,
                          const juce::Array<PayloadPart>& parts,
                          const SystemFacts& facts = SystemFacts::fromPlatform());
    ~MainContentComponent() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** The one command this component handles: the start-up search, posted
        by the licence screen's "I Agree" so that it runs from the message loop. */
    static constexpr int startSearchCommandId = 1;

    void handleCommandMessage (int commandId) override;

    /** Ctrl+Alt click: opens the setup log. */
    void mouseDown (const juce::MouseEvent&) override;

    /** "Install Now!", "Uninstall" and "Cancel". */
    void buttonClicked (juce::Button*) override;

    /** "Cancel" and the close button: once a confirmed run writes or
        removes, the cancel is recorded and the run ends after the row it is
        at (a file is never left half-written), with the cancellation's box;
        before that the application quits at once. */
    void requestCancel();

    //==============================================================================
    void showStatus (const juce::String& text) override;

    /** Moves the progress box within the current row's share by the bytes
        written over the row's planned size and dispatches what is waiting,
        at most every 100 ms. */
    void onBytesWritten (juce::int64 bytesOfRowSoFar) override;

    /** Asks every applicable, ticked row for its share of the plan. */
    void collectInstallPlan (SpaceByDrive& spaceByDrive,
                             juce::StringArray& directories,
                             juce::StringArray& newFiles,
                             juce::StringArray& existingFiles,
                             TargetFiles::Purpose purpose);

    bool isOperatingSystem64Bit() const { return operatingSystemIs64Bit; }

    //==============================================================================
    // programFilesFolder, programFiles64Folder, productName, archive,
    // settings and animator are the RowOwner's.
    juce::String fullName;
    std::unique_ptr<ProgressComponent> progress;
    juce::String setupLogText;
    juce::String commandLine;
    juce::String logonName;
    juce::TextButton cancelButton { "Cancel" };
    juce::TextButton installButton { "Install Now!" };
    juce::TextButton uninstallButton { "Uninstall" };
    juce::TextEditor logView;
    std::unique_ptr<SetupLogWindow> logWindow; // made by the first Ctrl+Alt click
    juce::String productNameAdd;
    juce::String version;
    juce::String licenseText;
    std::unique_ptr<juce::Drawable> logo;
    std::unique_ptr<LicenseScreen> licenseScreen;
    juce::OwnedArray<PluginLocationInstaller> targets;
    MyLookAndFeel* lookAndFeel = nullptr;

private:
    struct RunGuard;

    void runInstall();
    void runUninstall();
    void runTargets (bool install);

    /** Calls `step` for every row that applies on this system, in order,
        moving the progress box before each; stops when a step returns false
        and then returns false. */
    bool forEachApplicableTarget (const std::function<bool (PluginLocationInstaller&)>& step);
    void showMissing (const payload::layout::MetadataEntry& entry);

    bool operatingSystemIs64Bit = false;
    bool runInProgress = false;
    bool writing = false; // from the confirmation to the closing box
    bool cancelRecorded = false;

    /** Was the run cancelled, by requestCancel or any quit request? */
    bool wasCancelled() const;

    bool rowsInitialised = false; // by the start-up search, after "I Agree"

    // The row being written, for onBytesWritten.
    float rowProgressStart = 0.0f, rowProgressEnd = 1.0f;
    juce::int64 rowSizeInPlan = 0;
    juce::uint32 lastWriteDispatchMs = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainContentComponent)
};
