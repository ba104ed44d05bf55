#pragma once

#include "support/TestFiles.h"
#include "wizard/MainContentComponent.h"
#include "wizard/MyLookAndFeel.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace testing_support
{
/** Runs the message loop for about `milliseconds`. */
void pump (int milliseconds);

/** Answers modal message boxes from a timer, as a user would: each rule
    names a box title and the button to press; boxes without a rule get their
    first button. Records every box it answers. */
class ModalAnswerer : private juce::Timer
{
public:
    ModalAnswerer();
    ~ModalAnswerer() override;

    /** Rules are used in order: the first unused one whose title matches. */
    void answer (const juce::String& title, const juce::String& button, std::function<void()> before = {});

    std::vector<SeenBox> seen;

private:
    void timerCallback() override;

    struct Rule
    {
        juce::String title, button;
        std::function<void()> before;
        bool used = false;
    };
    std::vector<Rule> rules;
    juce::Component::SafePointer<juce::Component> lastAnswered;
};

/** A main component built from a test archive, with its own look and feel. */
struct Installer
{
    explicit Installer (const juce::String& archive, bool is64Bit = true, const juce::String& programFiles = {});
    ~Installer();

    /** "I Agree", then the start-up search, as the licence screen does it. */
    void agree();

    wizard::MainContentComponent::PluginLocationInstaller* row (const juce::String& settingsId);

    TempFolder programFilesRoot; // holds "Program Files (x86)" and "Program Files"
    wizard::MyLookAndFeel lookAndFeel;
    juce::MemoryBlock archive;
    std::unique_ptr<wizard::MainContentComponent> component;
};
/** Chooses the row's folder and takes its plan, as confirming a run does. */
void choose (wizard::MainContentComponent::PluginLocationInstaller* row, const juce::File& folder);
} // namespace testing_support
