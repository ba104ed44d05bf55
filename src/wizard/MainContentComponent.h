#pragma once

#include "engine/PlanTotals.h"
#include "payload/ArchiveLayout.h"
#include "setuplog/SetupLog.h"
#include "targets/RowOwner.h"
#include "wizard/WindowKeepAlive.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace wizard
{
class MyLookAndFeel;

/** What the operating system says about itself, read once at start-up. */
struct SystemFacts
{
    bool is64Bit = false;
    juce::String programFilesFolder;
    juce::String logonName;

    static SystemFacts fromPlatform();
};

/** The product's texts, read from the archive at start-up. */
struct ProductMetadata
{
    juce::String productName;
    juce::String fullName; // what the text logo shows: the product name unless the archive names it
    juce::String productNameAdd;
    juce::String version;
    juce::String licenseText;
};

/** The main window's content and the owner of the installer's state: the
    product archive and its metadata, the licence screen, the target rows, the
    buttons, the progress box, the setup log and the settings.

    Everything here runs on the message thread. Long work runs inside a button
    callback or the start command and keeps the window alive (WindowKeepAlive)
    through the 50 ms message-loop runs of setProgress and showStatus, and
    during a long write through onBytesWritten, so any handler may be
    re-entered while it runs.
*/
class MainContentComponent : public juce::Component,
                             public targets::RowOwner,
                             public juce::Button::Listener
{
    // Declared before the rows, which use them until they go.
    std::unique_ptr<payload::Archive> archive;
    settings::KestruneProperties settings;
    juce::ComponentAnimator animator;
    juce::String programFilesFolder;
    juce::String programFiles64Folder; // empty on a 32-bit system
    ProductMetadata metadata;

public:
    class LicenseScreen;
    class ProgressComponent;

    /** `archiveSource` is the product archive, read where it lies, and
        `facts` the system's answers; tests hand in their own. */
    MainContentComponent (const juce::String& commandLine,
                          MyLookAndFeel* lookAndFeel,
                          std::unique_ptr<juce::InputStream> archiveSource,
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
    // RowOwner
    void showStatus (const juce::String& text) override;

    /** Moves the progress box within the current row's share by the bytes
        written over the row's planned size and dispatches what is waiting,
        at most every 100 ms. */
    void onBytesWritten (juce::int64 bytesOfRowSoFar) override;

    const juce::String& getProductName() const override { return metadata.productName; }
    const juce::String& getProgramFilesFolder (bool for64Bit) const override { return for64Bit ? programFiles64Folder : programFilesFolder; }
    payload::Archive& getArchive() override { return *archive; }
    settings::KestruneProperties& getSettings() override { return settings; }
    juce::ComponentAnimator& getAnimator() override { return animator; }

    //==============================================================================
    /** Asks every applicable, ticked row for its share of the plan. */
    engine::PlanTotals collectInstallPlan (engine::TargetFiles::Purpose purpose);

    const ProductMetadata& getMetadata() const { return metadata; }
    juce::Drawable* getLogo() const { return logo.get(); }

    //==============================================================================
    // What the window shows, and what the tests drive
    setuplog::SetupLog setupLog;
    std::unique_ptr<ProgressComponent> progress;
    juce::TextButton cancelButton { "Cancel" };
    juce::TextButton installButton { "Install Now!" };
    juce::TextButton uninstallButton { "Uninstall" };
    std::unique_ptr<LicenseScreen> licenseScreen;
    juce::OwnedArray<PluginLocationInstaller> targets;

private:
    struct RunGuard;

    /** What the main component and the licence screen fill themselves with. */
    static juce::Colour getBackgroundColour() { return juce::Colour (0xFF001F36); }

    /** The two big buttons along the bottom of an area `width` by `height`:
        "Cancel" on the left, "Install Now!" or "I Agree" on the right. */
    static void placeBigButtons (juce::Button& left, juce::Button& right, int width, int height);

    // The constructor's parts, in their order.
    void readMetadata (const juce::String& logonName);
    void addRows();
    /** The row class that installs the files of `row` (one of payload::layout::rows). */
    PluginLocationInstaller* makeRow (const payload::layout::Row& row);
    void makeLogo (MyLookAndFeel* typefaces);

    void runInstall();
    void runUninstall();
    void runTargets (bool install);

    /** Does the row take part on this system? 64-bit rows do not under
        32-bit Windows: they are shown disabled, whatever their toggle says. */
    bool appliesOnThisSystem (PluginLocationInstaller& target) const;

    /** True when an applicable row is ticked; otherwise tells the user that
        there is nothing to install (or uninstall) and returns false. */
    bool checkAnyRowTicked (bool install);

    /** Calls `step` for every row that applies on this system, in order,
        moving the progress box before each; stops when a step returns false
        and then returns false. */
    bool forEachApplicableTarget (const std::function<bool (PluginLocationInstaller&)>& step);
    void showMissing (const payload::layout::MetadataEntry& entry);
    void showDamaged();

    std::unique_ptr<juce::Drawable> logo;
    WindowKeepAlive keepAlive;

    bool operatingSystemIs64Bit = false;
    bool runInProgress = false;
    bool writing = false; // from the confirmation to the closing box
    bool cancelRecorded = false;

    /** Was the run cancelled, by requestCancel or any quit request? */
    bool wasCancelled() const;

    bool rowsInitialised = false; // by the start-up search, after "I Agree"

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainContentComponent)
};
} // namespace wizard
