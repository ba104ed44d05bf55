/*
 * Builds the installer's main window from the product archive, lays it out and runs the start-up
 * search. The constructor reads the texts, makes one row per offered part of the archive, then
 * covers them with the licence screen. "I Agree" posts the command that sets up the rows, surveys
 * the files already present and only then lets a run start. While rows work, they report back
 * through showStatus and onBytesWritten, which keep the window painting and may therefore let
 * other handlers run in between.
 */
#include "wizard/MainContentComponent.h"

#include "payload/ArchiveLayout.h"
#include "platform/Platform.h"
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
#include "wizard/ProgressComponent.h"

using namespace engine;
using namespace targets;

namespace wizard
{
SystemFacts SystemFacts::fromPlatform()
{
    // Filled by position, so the order must match the fields of SystemFacts: the two strings could
    // change places without a compile error.
    return { platform::isOperatingSystem64Bit(), platform::getProgramFilesFolder(), platform::getLogonName() };
}

MainContentComponent::MainContentComponent (const juce::String& commandLine,
                                            MyLookAndFeel* lookAndFeelToUse,
                                            std::unique_ptr<juce::InputStream> archiveSource,
                                            const SystemFacts& facts)
    : archive (std::make_unique<payload::Archive> (std::move (archiveSource))),
      programFilesFolder (facts.programFilesFolder),
      programFiles64Folder (facts.is64Bit ? getProgramFiles64Folder (facts.programFilesFolder) : juce::String()),
      setupLog (commandLine),
      progress (std::make_unique<ProgressComponent>()),
      operatingSystemIs64Bit (facts.is64Bit)
{
    // It fills all of itself: the window's background beneath it is never
    // painted.
    setOpaque (true);
    cancelButton.addListener (this);
    installButton.addListener (this);
    uninstallButton.addListener (this);

    addAndMakeVisible (cancelButton);
    addAndMakeVisible (installButton);
    addChildComponent (uninstallButton);
    // Stays hidden and disabled until the start-up search has found a file to remove.
    uninstallButton.setEnabled (false);

    // A damaged archive's box, or a missing text's, quits before anything
    // else is made. Nothing is read from a damaged archive: one box says so,
    // rather than one per text that it seems to lack.
    const auto readable = archive->isReadable();

    if (readable)
    {
        readMetadata (facts.logonName);
        addRows();
    }
    else
    {
        showDamaged();
    }

    // Needs the licence text, so it comes after readMetadata. With a damaged archive the text is
    // empty and the screen is made all the same, as the quit only takes effect once the message
    // loop handles it.
    licenseScreen = std::make_unique<LicenseScreen> (metadata.licenseText, this);
    addAndMakeVisible (*licenseScreen);

    if (readable)
        makeLogo (lookAndFeelToUse);

    // Added after the licence screen, so it lies above it in the stacking order.
    addChildComponent (*progress);
    // Comes last because it calls resized at once, which lays out the rows and the licence screen
    // made above.
    setSize (800, 600);
}

void MainContentComponent::readMetadata (const juce::String& logonName)
{
    setupLog.noteEntries ([this]
                          { return archive->listEntries(); });

    // A missing text does not end the reading: its box is shown, a quit is requested, and the
    // empty text is used from there on.
    const auto readRequired = [this] (const payload::layout::MetadataEntry& entry)
    {
        const auto text = archive->readText (entry.path);

        if (text.isEmpty())
            showMissing (entry);

        return text;
    };

    // In this order, as the boxes of what is missing come.
    auto& m = metadata;
    m.productName = readRequired (payload::layout::productName);
    m.fullName = archive->readText (payload::layout::fullNamePath);

    // The full name is optional, so its absence shows no box.
    if (m.fullName.isEmpty())
        m.fullName = m.productName;

    m.productNameAdd = readRequired (payload::layout::productNameAdd);
    m.version = readRequired (payload::layout::version);

    setupLog.note ("username:'" + logonName + "'\n"
                   + "Version: " + m.version + "\n"
                   + "ProductName: " + m.productName + "\n"
                   + "FullName: " + m.fullName + "\n"
                   + "ProductNameAdd: " + m.productNameAdd + "\n");

    m.licenseText = readRequired (payload::layout::license);
}

void MainContentComponent::addRows()
{
    for (const auto* row : payload::layout::rows)
    {
        // A part that is not offered gets no row at all, and the rows after it move up in the grid
        // without a gap.
        if (! row->isOffered (*archive))
            continue;

        auto* target = targets.add (makeRow (*row));
        addAndMakeVisible (target);

        if (! appliesOnThisSystem (*target))
            target->setEnabled (false);
    }
}

// Rows are told apart by address, not by content: `row` must be the very object in
// payload::layout, as a copy would match no branch. A row newly added to payload::layout::rows
// needs a branch here too, since a release build drops the assertion and would make it an AAX row.
// The caller takes ownership of the result.
RowOwner::PluginLocationInstaller* MainContentComponent::makeRow (const payload::layout::Row& row)
{
    if (&row == &payload::layout::contentLibrary)
        return new LibraryInstaller (this);

    if (&row == &payload::layout::vst32)
        return new PlugLocationInstallerVST_32 (this);

    if (&row == &payload::layout::vst64)
        return new PlugLocationInstallerVST_64 (this);

    if (&row == &payload::layout::vst3_32)
        return new PlugLocationInstallerVST3_32 (this);

    if (&row == &payload::layout::vst3_64)
        return new PlugLocationInstallerVST3_64 (this);

    jassert (&row == &payload::layout::aax64);
    return new PlugLocationInstallerAAX_64 (this);
}

void MainContentComponent::makeLogo (MyLookAndFeel* typefaces)
{
    juce::MemoryBlock logoBytes;
    const auto hadLogo = archive->readBytes (payload::layout::logo.path, logoBytes);

    // Gives null for data that is no readable image. The text logo then steps in without a box,
    // since the archive did hold a logo.
    if (hadLogo)
        logo = juce::Drawable::createFromImageData (logoBytes.getData(), logoBytes.getSize());

    // The full name as text, in the typeface of the look and feel.
    if (logo == nullptr)
    {
        juce::GlyphArrangement glyphs;
        juce::Font font (30.0f);

        if (typefaces != nullptr && typefaces->boldItalicTypeface != nullptr)
            font = juce::Font (typefaces->boldItalicTypeface).withHeight (30.0f);

        // Size and position here hardly matter: paint scales the path to fit its own rectangle.
        glyphs.addLineOfText (font, metadata.fullName, 0.0f, 30.0f);
        juce::Path path;
        glyphs.createPath (path);

        auto textLogo = std::make_unique<juce::DrawablePath>();
        textLogo->setPath (path);
        textLogo->setFill (juce::Colour (0xFFFFFFFF));
        logo = std::move (textLogo);
    }

    if (! hadLogo)
        showMissing (payload::layout::logo);
}

MainContentComponent::~MainContentComponent()
{
    // The members then go in reverse order of declaration: the rows and the
    // licence screen before the animator, which must no longer be fading them.
    animator.cancelAllAnimations (false);
}

// Blocks until the box is closed, then requests the quit and returns, so the caller carries on and
// must cope with the empty value.
void MainContentComponent::showMissing (const payload::layout::MetadataEntry& entry)
{
    // After a quit request this box closes by itself: its modal loop sees the
    // quit message at once.
    juce::AlertWindow::showMessageBox (juce::MessageBoxIconType::InfoIcon, "Something went wrong", entry.missingMessage, "OK");
    quitApplication (entry.missingCode);
}

void MainContentComponent::showDamaged()
{
    const auto& box = payload::layout::damagedArchive;
    juce::AlertWindow::showMessageBox (juce::MessageBoxIconType::WarningIcon, box.title, box.message, "OK");
    quitApplication (box.code);
}

void MainContentComponent::paint (juce::Graphics& g)
{
    g.fillAll (getBackgroundColour());
    g.setFont (juce::Font (16.0f));
    g.setColour (juce::Colour (0x80FFFFFF));
    g.drawFittedText (metadata.productNameAdd + " " + metadata.version, 0, 80, 800, 20, juce::Justification::centred, -1);

    if (logo != nullptr)
        logo->drawWithin (g, { 100.0f, 20.0f, 600.0f, 50.0f }, juce::RectanglePlacement::centred, 1.0f);
}

void MainContentComponent::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    // The header takes 100 pixels, or all of a lower window, so that the licence screen's height
    // never goes below zero.
    const auto t = juce::jmin (h, 100);

    if (licenseScreen != nullptr)
        licenseScreen->setBounds (0, t, w, h - t);

    placeBigButtons (cancelButton, installButton, w, h);
    uninstallButton.setBounds (w - 100, 80, 90, 20);

    // Three lines of rows share what is left between 110 pixels at the top and 90 at the bottom.
    // At a height of 600, r is 133: the lines start at 110, 243 and 376, each 123 high, and the
    // last ends at 499, above the buttons at 510.
    const auto r = (h - 200) / 3;

    // Even indices go left, odd ones right: at a width of 800, row 3 lies at x 405, y 243, 385
    // wide.
    for (int i = 0; i < targets.size(); ++i)
        targets[i]->setBounds (i % 2 == 0 ? 10 : w / 2 + 5, 110 + r * (i / 2), w / 2 - 15, r - 10);

    progress->setSize (400, 100);
    progress->setCentrePosition (w / 2, h / 2);
}

// Measured from the bottom edge, so both screens' buttons coincide: 410 in the licence screen,
// which is 500 high and starts at 100, is 510 in the main window.
void MainContentComponent::placeBigButtons (juce::Button& left, juce::Button& right, int width, int height)
{
    left.setBounds (10, height - 90, width / 2 - 15, 80);
    right.setBounds (width / 2 + 5, height - 90, width / 2 - 15, 80);
}

void MainContentComponent::handleCommandMessage (int commandId)
{
    jassert (commandId == startSearchCommandId);
    juce::ignoreUnused (commandId);

    const auto n = targets.size();

    for (int i = 0; i < n; ++i)
    {
        // Runs the message loop, so clicks arrive between rows. With no rows the loop is skipped
        // and nothing is divided by zero.
        progress->setProgress ((float) i / (float) n);
        targets[i]->initialiseRow();
    }

    progress->setProgress (1.0f);

    // Must follow the loop above, as the plans are taken from rows that have been set up.
    const auto survey = collectInstallPlan (TargetFiles::Purpose::survey);

    uninstallButton.setVisible (true);
    uninstallButton.setEnabled (! survey.existingFiles.isEmpty());
    // Set last: until then buttonClicked ignores "Install Now!" and "Uninstall", so no run can
    // start inside the search or its survey.
    rowsInitialised = true;
}

void MainContentComponent::mouseDown (const juce::MouseEvent& event)
{
    if (! (event.mods.isCtrlDown() && event.mods.isAltDown()))
        return;

    setupLog.open();
}

void MainContentComponent::showStatus (const juce::String& text)
{
    // Logged even when the text repeats; only a changed text repaints the box and runs the message
    // loop.
    setupLog.addStatusLine (text);

    if (text != progress->status)
    {
        // Stored before the message loop runs, so a nested call with the same text does not run it
        // again.
        progress->status = text;
        progress->repaint();
        WindowKeepAlive::runMessageLoopBriefly();
    }
}

void MainContentComponent::onBytesWritten (juce::int64 bytesOfRowSoFar)
{
    // The row's share was set by forEachApplicableTarget: the third of six rows has 2/6 to 3/6, so
    // half its planned bytes bring the bar to about 0.42.
    keepAlive.bytesWritten (bytesOfRowSoFar, [this] (float value)
                            { progress->showValue (value); });
}
} // namespace wizard
