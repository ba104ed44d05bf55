#include "wizard/MainContentComponent.h"

#include "payload/ArchiveLayout.h"
#include "platform/Platform.h"
#include "setuplog/SystemReport.h"
#include "targets/LibraryInstaller.h"
#include "targets/PlugLocationInstallerAAX_64.h"
#include "targets/PlugLocationInstallerVST3_32.h"
#include "targets/PlugLocationInstallerVST3_64.h"
#include "targets/PlugLocationInstallerVST_32.h"
#include "targets/PlugLocationInstallerVST_64.h"
#include "targets/ProgramFilesFolders.h"
#include "targets/QuitApplication.h"
#include "wizard/LicenseScreen.h"
#include "wizard/MyLookAndFeel.h"
#include "wizard/PendingMessages.h"
#include "wizard/ProgressComponent.h"

SystemFacts SystemFacts::fromPlatform()
{
    return { platform::isOperatingSystem64Bit(), platform::getProgramFilesFolder(), platform::getLogonName() };
}

MainContentComponent::MainContentComponent (const juce::String& commandLineToUse,
                                            MyLookAndFeel* lookAndFeelToUse,
                                            const juce::Array<PayloadPart>& parts,
                                            const SystemFacts& facts)
    : progress (std::make_unique<ProgressComponent>()),
      commandLine (commandLineToUse),
      lookAndFeel (lookAndFeelToUse)
{
    operatingSystemIs64Bit = facts.is64Bit;
    logonName = facts.logonName;

    cancelButton.addListener (this);
    installButton.addListener (this);
    uninstallButton.addListener (this);

    addAndMakeVisible (cancelButton);
    addAndMakeVisible (installButton);
    addChildComponent (uninstallButton);
    uninstallButton.setEnabled (false);
    // The view collects the status lines from the start; its window is made
    // when first opened (a window on the desktop costs start-up time). Its
    // size until then is the window's: at no width every character would
    // wrap onto a line of its own, and each status line lays it all out.
    logView.setVisible (true);
    logView.setSize (400, 400);
    logView.setMultiLine (true, true);
    logView.setFont (juce::Font (12.0f));

    programFilesFolder = facts.programFilesFolder;

    if (operatingSystemIs64Bit)
        programFiles64Folder = getProgramFiles64Folder (programFilesFolder);

    archive = std::make_unique<payload::Archive> (parts);
    setupLogText << archive->listEntries();

    productName = archive->readText (payload::layout::productName.path);

    if (productName.isEmpty())
        showMissing (payload::layout::productName);

    fullName = archive->readText (payload::layout::fullNamePath);

    if (fullName.isEmpty())
        fullName = productName;

    productNameAdd = archive->readText (payload::layout::productNameAdd.path);

    if (productNameAdd.isEmpty())
        showMissing (payload::layout::productNameAdd);

    version = archive->readText (payload::layout::version.path);

    if (version.isEmpty())
        showMissing (payload::layout::version);

    setupLogText << "username:'" << logonName << "'\n"
                 << "Version: " << version << "\n"
                 << "ProductName: " << productName << "\n"
                 << "FullName: " << fullName << "\n"
                 << "ProductNameAdd: " << productNameAdd << "\n";

    if (payload::layout::contentLibrary.isOffered (*archive))
        targets.add (new LibraryInstaller (this));

    if (payload::layout::vst32.isOffered (*archive))
        targets.add (new PlugLocationInstallerVST_32 (this));

    targets.add (new PlugLocationInstallerVST_64 (this));

    if (payload::layout::vst3_32.isOffered (*archive))
        targets.add (new PlugLocationInstallerVST3_32 (this));

    targets.add (new PlugLocationInstallerVST3_64 (this));
    targets.add (new PlugLocationInstallerAAX_64 (this));

    for (auto* target : targets)
    {
        addAndMakeVisible (target);

        if (! operatingSystemIs64Bit && target->is64Bit())
            target->setEnabled (false);
    }

    licenseText = archive->readText (payload::layout::license.path);

    if (licenseText.isEmpty())
        showMissing (payload::layout::license);

    licenseScreen = std::make_unique<LicenseScreen> (licenseText, this);
    addAndMakeVisible (*licenseScreen);

    juce::MemoryBlock logoBytes;
    const auto hadLogo = archive->readBytes (payload::layout::logo.path, logoBytes);

    if (hadLogo)
        logo = juce::Drawable::createFromImageData (logoBytes.getData(), logoBytes.getSize());

    if (logo == nullptr)
    {
        juce::GlyphArrangement glyphs;
        juce::Font font (30.0f);

        if (lookAndFeel != nullptr && lookAndFeel->boldItalicTypeface != nullptr)
            font = juce::Font (lookAndFeel->boldItalicTypeface).withHeight (30.0f);

        glyphs.addLineOfText (font, fullName, 0.0f, 30.0f);
        juce::Path path;
        glyphs.createPath (path);

        auto textLogo = std::make_unique<juce::DrawablePath>();
        textLogo->setPath (path);
        textLogo->setFill (juce::Colour (0xFFFFFFFF));
        logo = std::move (textLogo);
    }

    if (! hadLogo)
        showMissing (payload::layout::logo);

    addChildComponent (*progress);
    setSize (800, 600);
}

MainContentComponent::~MainContentComponent()
{
    // The members then go in reverse order of declaration; the animator goes
    // first, so nothing may still be fading.
    animator.cancelAllAnimations (false);
}

void MainContentComponent::showMissing (const payload::layout::MetadataEntry& entry)
{
    // After a quit request this box closes by itself: its modal loop sees the
    // quit message at once.
    juce::AlertWindow::showMessageBox (juce::MessageBoxIconType::InfoIcon, "Something went wrong", entry.missingMessage, "OK");
    quitApplication (entry.missingCode);
}

void MainContentComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xFF001F36));
    g.setFont (juce::Font (16.0f));
    g.setColour (juce::Colour (0x80FFFFFF));
    g.drawFittedText (productNameAdd + " " + version, 0, 80, 800, 20, juce::Justification::centred, -1);

    if (logo != nullptr)
        logo->drawWithin (g, { 100.0f, 20.0f, 600.0f, 50.0f }, juce::RectanglePlacement::centred, 1.0f);
}

void MainContentComponent::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    const auto t = juce::jmin (h, 100);

    if (licenseScreen != nullptr)
        licenseScreen->setBounds (0, t, w, h - t);

    cancelButton.setBounds (10, h - 90, w / 2 - 15, 80);
    installButton.setBounds (w / 2 + 5, h - 90, w / 2 - 15, 80);
    uninstallButton.setBounds (w - 100, 80, 90, 20);

    const auto r = (h - 200) / 3;

    for (int i = 0; i < targets.size(); ++i)
        targets[i]->setBounds (i % 2 == 0 ? 10 : w / 2 + 5, 110 + r * (i / 2), w / 2 - 15, r - 10);

    progress->setSize (400, 100);
    progress->setCentrePosition (w / 2, h / 2);
}

void MainContentComponent::handleCommandMessage (int commandId)
{
    jassert (commandId == startSearchCommandId);
    juce::ignoreUnused (commandId);

    const auto n = targets.size();

    for (int i = 0; i < n; ++i)
    {
        progress->setProgress ((float) i / (float) n);
        targets[i]->initialiseRow();
    }

    progress->setProgress (1.0f);

    SpaceByDrive spaceByDrive;
    juce::StringArray directories, newFiles, existingFiles;
    collectInstallPlan (spaceByDrive, directories, newFiles, existingFiles, TargetFiles::Purpose::survey);

    uninstallButton.setVisible (true);
    uninstallButton.setEnabled (! existingFiles.isEmpty());
    rowsInitialised = true;
}

void MainContentComponent::mouseDown (const juce::MouseEvent& event)
{
    if (! (event.mods.isCtrlDown() && event.mods.isAltDown()))
        return;

    if (logWindow == nullptr)
    {
        logWindow = std::make_unique<SetupLogWindow>();
        logWindow->setBounds (100, 100, 400, 400);
        logWindow->setContentNonOwned (&logView, false);
        logWindow->setResizable (true, true);
    }

    logView.setText (getSystemReport ("\r\n") + "\n" + "CommandLine:" + commandLine + "\n" + setupLogText, true);
    logView.moveCaretToEnd (false);
    logWindow->setVisible (true);
}

void MainContentComponent::showStatus (const juce::String& text)
{
    if (logView.isVisible())
    {
        logView.setText (logView.getText() + text + "\n", true);
        logView.moveCaretToEnd (false);
    }

    if (text != progress->status)
    {
        progress->status = text;
        progress->repaint();
        runMessageLoopBriefly();
    }
}

void MainContentComponent::onBytesWritten (juce::int64 bytesOfRowSoFar)
{
    // Every block of a write comes here; the window needs far fewer turns.
    const auto now = juce::Time::getMillisecondCounter();

    if (now - lastWriteDispatchMs < 100)
        return;

    lastWriteDispatchMs = now;

    if (rowSizeInPlan > 0)
    {
        const auto done = juce::jlimit (0.0, 1.0, (double) bytesOfRowSoFar / (double) rowSizeInPlan);
        progress->showValue (rowProgressStart + (rowProgressEnd - rowProgressStart) * (float) done);
    }

    dispatchPendingMessages();
}
