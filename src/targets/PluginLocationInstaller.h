#pragma once

#include "engine/LocationFinder.h"
#include "engine/TargetFiles.h"
#include "targets/RowOwner.h"

namespace targets
{
/** One install target row: a toggle with the target's name, a status line
    and a folder chooser. The kinds answer the target interface; the work on
    disk is the row's TargetFiles, which works from the row's plan, taken
    from the toggle and the chosen folder when the plan is collected. The
    row stores the folder and paints how its run ended. Message thread only.
*/
class RowOwner::PluginLocationInstaller : public juce::Component
{
public:
    class HideSettingsComponent;

    explicit PluginLocationInstaller (RowOwner* owner);
    ~PluginLocationInstaller() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    //==============================================================================
    // The target interface, in slot order
    virtual bool hidesSettings();
    virtual juce::String getDisplayName();
    virtual juce::String getKindName() = 0;
    virtual bool is64Bit() = 0;
    virtual juce::File getInitialLocation() = 0;
    virtual juce::String getSettingsId();
    virtual juce::String getArchivePath() = 0;
    virtual bool isPackage();
    virtual juce::String getFilePattern();
    virtual juce::String getFileName() = 0;
    virtual juce::File findVst3Location (const juce::String& programFiles);
    virtual juce::File findVst2Location (const juce::String& programFiles);

    //==============================================================================
    /** Reads the stored folder, proposes a folder (this may search the disk)
        and checks that the archive holds the row's files. */
    void initialiseRow();

    /** The finders over the stored folder, searching behind the window
        that shows a long search. */
    engine::LocationFinder getLocationFinder();

    /** The proposal's folder, its line shown and the row switched off where
        it says so. */
    juce::File takeProposal (const engine::LocationFinder::Proposal& proposal);

    juce::String getProductLocationKey();
    juce::String getGenericLocationKey();

    //==============================================================================
    // The work on disk, done by getFiles()

    /** What a run does with this row: what the summary showed and the user
        confirmed. The controls stay live during a run; a change made there
        meanwhile applies to the next one. */
    using Plan = engine::TargetFiles::Plan;

    /** Takes the plan from the toggle and the chosen folder. */
    void takePlan();

    /** The row's share of the plan; with Purpose::install, its size is kept
        in installSizeInPlan. */
    engine::TargetFiles::PlanShare addToInstallPlan (engine::TargetFiles::Purpose purpose);

    /** The bytes of the row's files; 0 when its toggle is off. */
    juce::int64 getInstallSize();

    /** How the row's run ended, painted on the row: skipped when its plan
        has it unticked; cancelled for "Cancel Installation" or a removal
        that the limit refused, where the run stops at this row. An
        installation that wrote any file at all stores its folder, so that a
        later run finds what lies there. */
    engine::TargetFiles::InstallOutcome installTarget();
    engine::TargetFiles::Ending removeExistingTarget();
    engine::TargetFiles::Ending uninstallTarget();

    /** Made on first use, once the product's name is known. */
    engine::TargetFiles& getFiles();

    //==============================================================================
    juce::String location;
    RowOwner* owner = nullptr;
    std::unique_ptr<HideSettingsComponent> hideSettings;
    juce::FilenameComponent locationChooser { {}, {}, false, true, false, {}, {}, {} };
    juce::ToggleButton enableToggle;
    juce::String statusText;

    Plan plan;

    /** The bytes of the row's files as the last plan for an installation
        counted them: what the progress of the row's write is measured
        against. */
    juce::int64 installSizeInPlan = 0;

    /** A folder that the program, not the user, chose for this row (see
        TargetFiles::Description::fixedFolderAbove); none by default. */
    virtual juce::File getFixedFolderAbove();

private:
    /** A bundle of this row that a killed run left aside in `folder` goes
        back, with a line in the log. */
    void restoreBundleLeftAside (const juce::File& folder);

    /** Paints how the row's run ended. */
    void endRow (engine::TargetFiles::Ending ending, const juce::String& notDoneText);

    std::unique_ptr<engine::TargetFiles> files;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginLocationInstaller)
};
} // namespace targets
