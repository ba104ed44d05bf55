// The main of the suites that show windows: they need a display.

#include "support/TestHome.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

namespace
{
// Without an application factory JUCE behaves as a plug-in inside a host and
// leaves out its X error handlers.
juce::JUCEApplicationBase* createNoApplication()
{
    return nullptr;
}
} // namespace

int main (int argc, char** argv)
{
    testing_support::TestHome home;
    juce::JUCEApplicationBase::createInstance = &createNoApplication;
    juce::ScopedJuceInitialiser_GUI gui;
    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
