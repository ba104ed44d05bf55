// "Install Now!", "Uninstall" and "Cancel" on the main screen.

#include "engine/PlanTotals.h"
#include "targets/PluginLocationInstaller.h"
#include "targets/QuitApplication.h"
#include "wizard/MainContentComponent.h"
#include "wizard/ProgressComponent.h"
#include "wizard/SummaryBox.h"
#include "wizard/SummaryText.h"

using namespace engine;
using namespace targets;

namespace wizard
{
namespace
{
/** True once anything asked the application to quit: a run then stops at the
    next row instead of writing on after "Cancel" or the close button. */
bool quitWasRequested()
{
    return juce::MessageManager::getInstance()->hasStopMessageBeenSent();
}

/** Marks a run in progress and sets a flag for as long as it lives. */
struct ScopedFlag
{
    explicit ScopedFlag (bool& flagToUse) : flag (flagToUse) { flag = true; }
    ~ScopedFlag() { flag = false; }
    bool& flag;
};
} // namespace

/** A run in progress: a second click meanwhile starts nothing, and the
    rows' controls open nothing (their folder chooser, their notes) while
    the message loop runs inside the run: the plan is already taken, and a
    box opened inside a write would stop it. Repaints, the bar, "Cancel"
    and the close button still reach the window. */
struct MainContentComponent::RunGuard
{
    explicit RunGuard (MainContentComponent& ownerToUse) : owner (ownerToUse), flag (owner.runInProgress)
    {
        for (auto* row : owner.targets)
        {
            if (row->hasKeyboardFocus (true))
                juce::Component::unfocusAllComponents();

            row->setInterceptsMouseClicks (false, false);
        }
    }

    ~RunGuard()
    {
        for (auto* row : owner.targets)
            row->setInterceptsMouseClicks (true, true);
    }

    MainContentComponent& owner;
    ScopedFlag flag;
};

void MainContentComponent::buttonClicked (juce::Button* button)
{
    // The buttons stay enabled while the rows are set up after "I Agree", and
    // the search lets clicks through between rows: a row not set up yet has
    // no folder, and a plan would put its files at the working drive's root.
    const auto canStartRun = rowsInitialised && ! runInProgress;

    if (button == &installButton)
    {
        if (canStartRun)
            runInstall();
    }
    else if (button == &uninstallButton)
    {
        if (canStartRun)
            runUninstall();
    }
    else if (button == &cancelButton)
    {
        requestCancel();
    }
}

void MainContentComponent::requestCancel()
{
    // A quit posted now would keep the message loop from running until the
    // row's write ends: the window would stop painting. The run ends itself
    // after the row.
    if (writing)
        cancelRecorded = true;
    else
        juce::JUCEApplicationBase::quit();
}

bool MainContentComponent::wasCancelled() const
{
    return cancelRecorded || quitWasRequested();
}

PlanTotals MainContentComponent::collectInstallPlan (TargetFiles::Purpose purpose)
{
    // What the summary shows is what a confirmed run does: the rows' plans
    // are taken here, and the run reads nothing else from the controls.
    for (auto* target : targets)
        target->plan = {};

    PlanTotals totals (purpose);

    forEachApplicableTarget ([&] (PluginLocationInstaller& target)
                             {
                                 target.takePlan();
                                 totals.add (target.plan, target.addToInstallPlan (purpose));
                                 return true; });

    progress->setProgress (1.0f);
    return totals;
}

bool MainContentComponent::appliesOnThisSystem (PluginLocationInstaller& target) const
{
    return operatingSystemIs64Bit || ! target.is64Bit();
}

bool MainContentComponent::checkAnyRowTicked (bool install)
{
    for (auto* target : targets)
        if (appliesOnThisSystem (*target) && target->enableToggle.getToggleState())
            return true;

    // Nothing to plan or confirm: the window stays, so that the user can
    // tick a row, and leaving now returns 0 as nothing was touched.
    showInformation (juce::String ("Nothing to ") + (install ? "install" : "uninstall"),
                     juce::String ("No row is ticked: nothing was ") + (install ? "installed." : "removed."));
    return false;
}

bool MainContentComponent::forEachApplicableTarget (const std::function<bool (PluginLocationInstaller&)>& step)
{
    // Rows that do not apply still count in the progress fraction.
    const auto n = targets.size();

    for (int i = 0; i < n; ++i)
    {
        auto* target = targets[i];

        if (! appliesOnThisSystem (*target))
            continue;

        keepAlive.beginRow ((float) i / (float) n, (float) (i + 1) / (float) n, target->installSizeInPlan);
        progress->setProgress (keepAlive.getRowStart());

        if (! step (*target))
            return false;
    }

    return true;
}

void MainContentComponent::runInstall()
{
    RunGuard guard (*this);

    if (! checkAnyRowTicked (true))
        return;

    const auto plan = collectInstallPlan (TargetFiles::Purpose::install);
    const auto summary = getInstallSummary (plan.directories, plan.newFiles, plan.existingFiles);
    auto notEnoughSpace = false;
    const auto spaceText = getSpaceText (plan.spaceByDrive, notEnoughSpace);

    if (notEnoughSpace)
    {
        showSummaryBox ({ juce::MessageBoxIconType::InfoIcon, "Not Enough Space!", summary, spaceText, SpaceLines::aboveSummary, "OK" });
        return;
    }

    if (showSummaryBox ({ juce::MessageBoxIconType::QuestionIcon, "Please confirm the installation settings:", summary, spaceText, SpaceLines::belowSummary, "Install Now!", "Cancel" }) != 1)
        return;

    runTargets (true);
}

void MainContentComponent::runUninstall()
{
    RunGuard guard (*this);

    if (! checkAnyRowTicked (false))
        return;

    const auto plan = collectInstallPlan (TargetFiles::Purpose::survey);
    juce::String summary;

    if (auto text = joinLines (plan.existingFiles); text.isNotEmpty())
        summary << "The following files will be removed:\n"
                << text << "\n";

    if (showSummaryBox ({ juce::MessageBoxIconType::QuestionIcon, "Uninstalling: ", summary, {}, SpaceLines::belowSummary, "Uninstall Now!", "Cancel" }) != 1)
        return;

    runTargets (false);
}

void MainContentComponent::runTargets (bool install)
{
    // Whatever happens from here on, the program ends: after the last row, or
    // at the row that was cancelled or refused.
    const juce::String run (install ? "Installation" : "Uninstallation");
    juce::StringArray notDone;
    auto anyWritten = false;
    ScopedFlag writingFlag (writing);

    // A quit requested meanwhile ("Cancel", the close button), also during
    // a long write, stops the run between rows; a row is never left
    // half-written. Each row is judged against its plan, whatever its toggle
    // says by now.
    const auto completed = forEachApplicableTarget ([&] (PluginLocationInstaller& target)
                                                    {
                                                        if (wasCancelled())
                                                            return false;

                                                        const auto outcome = install ? target.installTarget()
                                                                                     : TargetFiles::InstallOutcome { target.uninstallTarget(), false };

                                                        if (outcome.ending == TargetFiles::Ending::cancelled)
                                                            return false;

                                                        if (outcome.ending != TargetFiles::Ending::skipped)
                                                        {
                                                            anyWritten = anyWritten || outcome.anyFileWritten;

                                                            if (outcome.ending != TargetFiles::Ending::finished)
                                                                notDone.add (target.getDisplayName());
                                                        }

                                                        showStatus ({});
                                                        return true; });

    progress->setProgress (1.0f);

    // Stopped after it began: files may have been written or removed, so the
    // caller must not take it for a run that did nothing. A cancel during
    // the last row counts as during any other.
    if (! completed || wasCancelled())
    {
        showInformation (run + " canceled!", {});
        quitApplication (ReturnCode::runCanceled);
        return;
    }

    installButton.setEnabled (false);
    uninstallButton.setEnabled (false);

    if (notDone.isEmpty())
    {
        showInformation (run + " has finished!", {});
        juce::JUCEApplicationBase::quit();
        return;
    }

    // Rows whose file could not be read, written or removed (each reported as
    // it happened) must not end in a box that says all went well.
    if (! install)
        showInformation ("Uninstallation incomplete!", "These were not removed:\n" + joinLines (notDone));
    else if (anyWritten)
        showInformation ("Installation incomplete!", "These were not installed:\n" + joinLines (notDone));
    else
        showInformation ("Installation failed!", "Nothing was installed.");

    quitApplication (ReturnCode::installationIncomplete);
}
} // namespace wizard
