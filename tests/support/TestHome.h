#pragma once

#include <juce_core/juce_core.h>

namespace testing_support
{
/** Points HOME at a fresh folder for the whole test run, and TMPDIR at one
    below it, deleted afterwards. Settings and the program-files folder live
    below the home folder, so every run starts from an empty one; test
    processes that CTest runs side by side never share a temporary folder.
    Made in main() before anything reads either variable. */
class TestHome
{
public:
    TestHome();
    ~TestHome();

private:
    juce::File home;
};
} // namespace testing_support
