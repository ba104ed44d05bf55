#pragma once

#include "platform/InstanceLock.h"
#include "wizard/MainContentComponent.h"
#include "wizard/MyLookAndFeel.h"

namespace app
{
/** The process shell: owns the look and feel and the main window. */
class KestruneApplication : public juce::JUCEApplication
{
public:
    class MainWindow;

    KestruneApplication();
    ~KestruneApplication() override;

    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;
    bool moreThanOneInstanceAllowed() override;
    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void anotherInstanceStarted (const juce::String& commandLine) override;
    void systemRequestedQuit() override;

protected:
    /** The product archive that the main component opens: the one appended
        to this executable. */
    virtual std::unique_ptr<juce::InputStream> openArchive();

    /** What the operating system says about itself. */
    virtual wizard::SystemFacts getSystemFacts();

private:
    /** One run at a time of the installer of `main`'s product: false, once
        a box said that another run holds it and the quit is asked for. */
    bool takeInstanceLock (wizard::MainContentComponent& main);

    wizard::MyLookAndFeel lookAndFeel;
    std::unique_ptr<platform::InstanceLock> instanceLock;
    std::unique_ptr<MainWindow> mainWindow;
};
} // namespace app
