#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

// Every test executable gets JUCE's message manager, so tests can create
// components, timers and async callbacks; GUI tests need an X display.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
