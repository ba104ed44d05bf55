#include "app/KestruneApplication.h"

#include "KestruneVersion.h"
#include "app/MainWindow.h"
#include "payload/AppendedArchive.h"
#include "platform/ApplicationName.h"
#include "platform/Platform.h"
#include "settings/KestruneProperties.h"
#include "settings/VendorFolder.h"
#include "targets/QuitApplication.h"
#include "wizard/MainContentComponent.h"

#include <cstdio>

using namespace targets;
using namespace wizard;

namespace app
{
// Defaulted here, where MainWindow is a complete type: the header only declares it, and the
// unique_ptr member must be able to delete it.
KestruneApplication::KestruneApplication() = default;
KestruneApplication::~KestruneApplication() = default;

const juce::String KestruneApplication::getApplicationName()
{
    return applicationName;
}

const juce::String KestruneApplication::getApplicationVersion()
{
    return KESTRUNE_VERSION_TEXT;
}

bool KestruneApplication::moreThanOneInstanceAllowed()
{
    return true;
}

void KestruneApplication::initialise (const juce::String& commandLine)
{
    // With no display JUCE knows no screen, and placing the window on one
    // crashes; no box could say why, so the terminal is told. Without
    // DISPLAY, JUCE would open :0, wherever a server answers there.
#if JUCE_LINUX
    const auto displayNamed = juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty();
#else
    const auto displayNamed = true;
#endif

    if (! displayNamed || juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
    {
        std::fputs ((getApplicationName() + " needs a display to show its window.\n").toRawUTF8(), stderr);
        quitApplication (ReturnCode::noDisplay);
        return;
    }

    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);

    auto window = std::make_unique<MainWindow> (getApplicationName());

    // The component's constructor may show message boxes: they appear before
    // the window does.
    auto* main = new MainContentComponent (commandLine, &lookAndFeel, openArchive(), getSystemFacts());
    window->setContentOwned (main, true);

    if (! takeInstanceLock (*main))
        return; // the window never shows

    window->centreWithSize (window->getWidth(), window->getHeight());
    window->addToDesktop();
    window->setVisible (true);
    window->toFront (true);

    mainWindow = std::move (window);

    // On the first turn of the message loop, with the window already shown.
    juce::MessageManager::callAsync ([]
                                     { platform::useFineTimerResolution(); });
}

bool KestruneApplication::takeInstanceLock (MainContentComponent& main)
{
    const auto& product = main.getMetadata().productName;

    // Without a name, its box has said so and the run ends anyway.
    if (product.isEmpty())
        return true;

    const auto settingsFile = settings::KestruneProperties::getStorageOptions().getDefaultFile();
    instanceLock = std::make_unique<platform::InstanceLock> (juce::String (settings::vendorFolder) + " " + applicationName + " " + product,
                                                             settingsFile.getSiblingFile (juce::File::createLegalFileName (product) + ".lock"));

    switch (instanceLock->getState())
    {
        case platform::InstanceLock::State::held:
            return true;

        case platform::InstanceLock::State::unavailable:
            // A guard, not a condition: the run goes on.
            main.setupLog.note ("No lock against a second run: " + instanceLock->getProblem() + "\n");
            return true;

        case platform::InstanceLock::State::heldByAnotherRun:
            break;
    }

    juce::AlertWindow::showMessageBox (juce::MessageBoxIconType::InfoIcon, "Already running", "The installer of " + product + " is already running.", "OK");
    quitApplication (ReturnCode::alreadyRunning);
    return false;
}

std::unique_ptr<juce::InputStream> KestruneApplication::openArchive()
{
    return payload::AppendedArchive::open (juce::File::getSpecialLocation (juce::File::currentExecutableFile));
}

SystemFacts KestruneApplication::getSystemFacts()
{
    return SystemFacts::fromPlatform();
}

void KestruneApplication::shutdown()
{
    // The window and its content go first, while the look and feel they use is still the default.
    mainWindow = nullptr;
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}

void KestruneApplication::anotherInstanceStarted (const juce::String&)
{
}

void KestruneApplication::systemRequestedQuit()
{
    // The close button, Alt+F4, the system's end of session: as "Cancel".
    if (auto* main = mainWindow != nullptr ? dynamic_cast<MainContentComponent*> (mainWindow->getContentComponent()) : nullptr)
        main->requestCancel();
    else
        quit();
}
} // namespace app
