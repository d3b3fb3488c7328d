#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** DY-1's level meter: a bar from minDb at the bottom to maxDb at the top,
    coloured by level, with a 0 dB line. The editor's timer sets the value
    and repaints; message thread only. */
class LevelMeter : public juce::Component
{
public:
    void paint (juce::Graphics&) override;

    float levelDb = -60.0f;   ///< shown level in dBFS
    float minDb = -60.0f;
    float maxDb = 6.0f;
};
