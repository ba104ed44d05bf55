#include "wizard/LicenseScreen.h"

namespace wizard
{
MainContentComponent::LicenseScreen::LicenseScreen (const juce::String& licenseText, MainContentComponent* ownerToUse)
    : owner (ownerToUse),
      pendingText (licenseText)
{
    // It paints every pixel of its bounds: nothing beneath it (the rows, the
    // buttons) is painted while it is shown.
    setOpaque (true);
    // The look and feel fills all of the view with its opaque background, so
    // the screen's own fill need not go beneath it: the first paint, before
    // the window shows, fills a third fewer pixels.
    textView.setOpaque (true);
    textView.setMultiLine (true, true);
    textView.setReadOnly (true);
    cancelButton.addListener (this);
    agreeButton.addListener (this);
    addAndMakeVisible (cancelButton);
    addAndMakeVisible (agreeButton);
    addAndMakeVisible (textView);
}

void MainContentComponent::LicenseScreen::paint (juce::Graphics& g)
{
    g.fillAll (getBackgroundColour());
}

void MainContentComponent::LicenseScreen::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    textView.setBounds (10, 10, juce::jmax (0, w - 20), juce::jmax (0, h - juce::jmin (h, 90) - 20));

    // The text goes in once the view has its width: laid out at no width,
    // every character would wrap onto a line of its own, and the start would
    // wait for that long layout before the real one.
    if (pendingText.isNotEmpty() && textView.getWidth() > 0)
    {
        textView.setText (pendingText);
        pendingText = {};
    }

    placeBigButtons (cancelButton, agreeButton, w, h);
}

void MainContentComponent::LicenseScreen::buttonClicked (juce::Button* button)
{
    if (button == &agreeButton)
    {
        // Hidden at once; only a picture of it fades. The search starts from
        // the message loop, after this callback has returned.
        owner->getAnimator().fadeOut (this, 1000);
        owner->postCommandMessage (startSearchCommandId);
    }
    else if (button == &cancelButton)
    {
        juce::JUCEApplicationBase::quit();
    }
}
} // namespace wizard
