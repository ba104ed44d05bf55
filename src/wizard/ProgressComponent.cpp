/*
 * Paints the progress bar and changes its value, either at once by running the message loop or at
 * the next repaint for callers that dispatch messages themselves.
 */
#include "wizard/ProgressComponent.h"

#include "wizard/WindowKeepAlive.h"

namespace wizard
{
void MainContentComponent::ProgressComponent::setProgress (float newValue)
{
    // Set before the loop runs, so that the same call already shows or hides the box on screen.
    setVisible (newValue < 1.0f);
    value = newValue;
    repaint();
    WindowKeepAlive::runMessageLoopBriefly();
}

void MainContentComponent::ProgressComponent::showValue (float newValue)
{
    value = newValue;
    repaint();
}

void MainContentComponent::ProgressComponent::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    g.setColour (juce::Colour (0xFFFFFFFF));
    g.fillRect (0.0f, 0.0f, w, h);

    g.setColour (juce::Colour (0xFFD3D3D3));
    // Example: 200 pixels wide at 0.25 leaves 200 - 150 = 50 grey.
    g.fillRect (0.0f, 0.0f, w - juce::jmin (w, (1.0f - value) * w), h);

    g.setColour (juce::Colour (0xFF000000));
    g.drawRect (0.0f, 0.0f, w, h, 1.0f);

    g.setFont (juce::Font());
    // Rounded down, so 0.999 still reads 99%.
    const auto percent = (int) std::floor (value * 100.0f);
    g.drawFittedText (juce::String (percent) + "%\n\n" + status,
                      10,
                      10,
                      juce::jmax (0, getWidth() - 20),
                      juce::jmax (0, getHeight() - 20),
                      juce::Justification::centred,
                      -1,
                      1.0f);
}
} // namespace wizard
