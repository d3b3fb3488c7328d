#pragma once

#include <juce_events/juce_events.h>

/** Counts the change messages a broadcaster delivers to it. */
struct ChangeCounter : juce::ChangeListener
{
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
    int count = 0;
};
