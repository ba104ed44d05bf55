#include "app/KestruneApplication.h"

#include "KestruneVersion.h"
#include "app/MainWindow.h"
#include "payload/AppendedArchive.h"
#include "platform/ApplicationName.h"
#include "platform/Platform.h"
#include "targets/QuitApplication.h"
#include "wizard/MainContentComponent.h"

#include <cstdio>

using namespace targets;
using namespace wizard;

namespace app
{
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
    // crashes; no box could say why, so the terminal is told.
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
    {
        std::fputs ((getApplicationName() + " needs a display to show its window.\n").toRawUTF8(), stderr);
        quitApplication (ReturnCode::noDisplay);
        return;
    }

    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);

    auto window = std::make_unique<MainWindow> (getApplicationName());

    // The component's constructor may show message boxes: they appear before
    // the window does.
    window->setContentOwned (new MainContentComponent (commandLine, &lookAndFeel, openArchive(), getSystemFacts()), true);
    window->centreWithSize (window->getWidth(), window->getHeight());
    window->addToDesktop();
    window->setVisible (true);
    window->toFront (true);

    mainWindow = std::move (window);

    // On the first turn of the message loop, with the window already shown.
    juce::MessageManager::callAsync ([]
                                     { platform::useFineTimerResolution(); });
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
