#include "support/TestSupport.h"

#include "support/BoxText.h"
#include "targets/PluginLocationInstaller.h"
#include "wizard/LicenseScreen.h"

using namespace wizard;

namespace testing_support
{
void pump (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

ModalAnswerer::ModalAnswerer()
{
    startTimer (20);
}

ModalAnswerer::~ModalAnswerer()
{
    stopTimer();
}

void ModalAnswerer::answer (const juce::String& title, const juce::String& button, std::function<void()> before)
{
    rules.push_back ({ title, button, std::move (before), false });
}

void ModalAnswerer::timerCallback()
{
    auto* alert = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());

    if (alert == nullptr || ! alert->isShowing() || alert == lastAnswered.getComponent())
        return;

    auto title = alert->getName();

    // The search's window, which shows after a second on a busy machine, is
    // no question: left alone unless a rule names it.
    const auto isProgress = title.startsWith ("Search for previously installed ");
    const auto named = std::any_of (rules.begin(), rules.end(), [&] (auto& r)
                                    { return ! r.used && r.title == title; });

    if (isProgress && ! named)
        return;

    lastAnswered = alert; // a click is delivered asynchronously

    seen.push_back ({ title, getBoxText (*alert) });

    for (auto& rule : rules)
    {
        if (! rule.used && title == rule.title)
        {
            rule.used = true;

            if (rule.before)
                rule.before();

            alert->triggerButtonClick (rule.button);
            return;
        }
    }

    for (auto* child : alert->getChildren())
    {
        if (auto* button = dynamic_cast<juce::TextButton*> (child))
        {
            button->triggerClick();
            return;
        }
    }
}

Installer::Installer (const juce::String& archiveName, bool is64Bit, const juce::String& programFiles)
    : archive (loadArchive (archiveName))
{
    (programFilesRoot / "Program Files (x86)").createDirectory();
    (programFilesRoot / "Program Files").createDirectory();
    SystemFacts facts { is64Bit,
                        programFiles.isNotEmpty() ? programFiles
                                                  : (programFilesRoot / (is64Bit ? "Program Files (x86)" : "Program Files")).getFullPathName(),
                        "tester" };
    component = std::make_unique<MainContentComponent> ("", &lookAndFeel, streamOf (archive), facts);
}

Installer::~Installer()
{
    // The component goes first, whatever the order of the members, as it was given a pointer to
    // the look-and-feel and parts that point into `archive`.
    component = nullptr;
}

void Installer::agree()
{
    component->licenseScreen->agreeButton.triggerClick();
    // triggerClick is asynchronous: the click takes effect only while messages run.
    pump (200);
}

MainContentComponent::PluginLocationInstaller* Installer::row (const juce::String& settingsId)
{
    for (auto* target : component->targets)
        if (target->getSettingsId() == settingsId)
            return target;

    return nullptr;
}
void choose (MainContentComponent::PluginLocationInstaller* row, const juce::File& folder)
{
    ASSERT_NE (row, nullptr);
    // The chooser sends no notification here, so the plan is taken explicitly afterwards.
    row->locationChooser.setCurrentFile (folder, false, juce::dontSendNotification);
    row->takePlan();
}
} // namespace testing_support
