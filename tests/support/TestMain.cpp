// The main of the suites that show nothing: juce_core alone, no display.

#include "support/TestHome.h"

#include <gtest/gtest.h>

int main (int argc, char** argv)
{
    testing_support::TestHome home;
    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
