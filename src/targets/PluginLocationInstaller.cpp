#include "targets/PluginLocationInstaller.h"

#include "targets/HideSettingsComponent.h"
#include "targets/QuitApplication.h"

using namespace engine;

namespace targets
{
RowOwner::PluginLocationInstaller::PluginLocationInstaller (RowOwner* ownerToUse)
    : owner (ownerToUse),
      hideSettings (std::make_unique<HideSettingsComponent> (ownerToUse))
{
    enableToggle.setToggleState (true, juce::dontSendNotification);
    enableToggle.setWantsKeyboardFocus (false);
    enableToggle.setColour (juce::ToggleButton::textColourId, juce::Colour (0xFFFFFFFF));

    addAndMakeVisible (locationChooser);
    addAndMakeVisible (enableToggle);
}

RowOwner::PluginLocationInstaller::~PluginLocationInstaller() = default;

//==============================================================================
bool RowOwner::PluginLocationInstaller::hidesSettings()
{
    return false;
}

juce::String RowOwner::PluginLocationInstaller::getDisplayName()
{
    return getKindName() + (is64Bit() ? " 64bit" : " 32bit") + (isEnabled() ? "" : " (not enabled)");
}

juce::String RowOwner::PluginLocationInstaller::getSettingsId()
{
    return getKindName() + (is64Bit() ? "_64" : "_32");
}

bool RowOwner::PluginLocationInstaller::isPackage()
{
    return false;
}

juce::String RowOwner::PluginLocationInstaller::getFilePattern()
{
    return {};
}

//==============================================================================
void RowOwner::PluginLocationInstaller::initialiseRow()
{
    if (hidesSettings())
    {
        hideSettings->setVisible (true);
        addChildComponent (*hideSettings);
        resized();
    }

    location = owner->getSettings().getValue (getProductLocationKey(), {});

    if (location.isEmpty())
        location = owner->getSettings().getValue (getGenericLocationKey(), {});

    // Where the last run wrote, before the finders look for what lies there,
    // and where they propose.
    if (juce::File::isAbsolutePath (location))
        restoreBundleLeftAside (juce::File (location));

    const auto initialLocation = getInitialLocation();
    restoreBundleLeftAside (initialLocation);
    locationChooser.setCurrentFile (initialLocation, true, juce::dontSendNotification);
    enableToggle.setButtonText (getDisplayName());

    if (getFiles().isInArchive())
        return;

    juce::String message ("Please contact support:\n\npath not found:\n");
    message << getArchivePath() << "\n\nzip content:\n"
            << owner->getArchive().listEntries();
    juce::AlertWindow::showMessageBox (juce::MessageBoxIconType::InfoIcon, "Internal Error", message, "OK");
    quitApplication (ReturnCode::missingTargetFiles);
}

void RowOwner::PluginLocationInstaller::restoreBundleLeftAside (const juce::File& folder)
{
    if (const auto line = getFiles().restoreBundleLeftAside (folder); line.isNotEmpty())
        owner->showStatus (line);
}

void RowOwner::PluginLocationInstaller::takePlan()
{
    plan = { enableToggle.getToggleState(), locationChooser.getCurrentFile() };
}

juce::String RowOwner::PluginLocationInstaller::getProductLocationKey()
{
    return "InstallLocation_" + owner->getProductName() + "_" + getSettingsId();
}

juce::String RowOwner::PluginLocationInstaller::getGenericLocationKey()
{
    return "InstallLocation_" + getSettingsId();
}

//==============================================================================
void RowOwner::PluginLocationInstaller::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    const auto top = juce::jmin (h, (2 * h) / 3);

    locationChooser.setBounds (5, top + 5, juce::jmax (0, w - 10), juce::jmax (0, h - top - 10));
    enableToggle.setBounds (juce::jmin (5, w), 0, w - juce::jmin (5, w), h - top);
    hideSettings->setBounds (locationChooser.getBounds());
}

void RowOwner::PluginLocationInstaller::paint (juce::Graphics& g)
{
    const auto disabled = ! isEnabled();

    if (disabled)
        g.beginTransparencyLayer (0.5f);

    g.fillAll (juce::Colour (0x40FFFFFF));
    g.setColour (juce::Colour (0xFFFFFFFF));

    const auto h = getHeight();
    const auto third = h / 3;
    auto area = getLocalBounds();
    area.removeFromLeft (juce::jmin (30, getWidth()));
    area.removeFromTop (juce::jmin (h, third));
    area.removeFromBottom (juce::jmin (area.getHeight(), third));
    area = area.reduced (5);

    if (statusText.isNotEmpty() && ! area.isEmpty())
        g.drawFittedText (statusText, area, juce::Justification::centredLeft, 1, 1.0f);

    if (disabled)
        g.endTransparencyLayer();
}

//==============================================================================
TargetFiles& RowOwner::PluginLocationInstaller::getFiles()
{
    if (files == nullptr)
        files = TargetFiles::create (owner->getArchive(), *owner, { getArchivePath(), getFileName(), isPackage(), getFilePattern(), getFixedFolderAbove() });

    return *files;
}

juce::File RowOwner::PluginLocationInstaller::getFixedFolderAbove()
{
    return {};
}

TargetFiles::PlanShare RowOwner::PluginLocationInstaller::addToInstallPlan (TargetFiles::Purpose purpose)
{
    const auto share = getFiles().getPlanShare (plan, purpose);

    if (purpose == TargetFiles::Purpose::install)
        installSizeInPlan = share.installSize;

    return share;
}

juce::int64 RowOwner::PluginLocationInstaller::getInstallSize()
{
    return enableToggle.getToggleState() ? getFiles().getInstallSize() : 0;
}

TargetFiles::InstallOutcome RowOwner::PluginLocationInstaller::installTarget()
{
    const auto outcome = getFiles().install (plan);

    // A row that wrote nothing has its folder not remembered as where the
    // product lies.
    if (outcome.anyFileWritten)
    {
        owner->getSettings().setValue (getProductLocationKey(), plan.folder.getFullPathName());
        owner->getSettings().setValue (getGenericLocationKey(), plan.folder.getFullPathName());
    }

    endRow (outcome.ending, "not installed");
    return outcome;
}

TargetFiles::Ending RowOwner::PluginLocationInstaller::removeExistingTarget()
{
    return getFiles().removeExisting (plan);
}

TargetFiles::Ending RowOwner::PluginLocationInstaller::uninstallTarget()
{
    const auto ending = getFiles().uninstall (plan);
    endRow (ending, "not removed");
    return ending;
}

void RowOwner::PluginLocationInstaller::endRow (TargetFiles::Ending ending, const juce::String& notDoneText)
{
    if (ending == TargetFiles::Ending::skipped || ending == TargetFiles::Ending::cancelled)
        return;

    statusText = ending == TargetFiles::Ending::finished ? "finished" : notDoneText;
    repaint();
}
} // namespace targets
