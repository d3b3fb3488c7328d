// Painting the transport display and a 16-channel level meter on an offscreen
// image, as a fraction of their repaint periods (33 ms and 16 ms) on one core.

#include "RealTimeFraction.h"

#include "ui/widgets/AudioLevelMeter.h"
#include "ui/widgets/TransportDisplayComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{

    void paintTransportDisplay (benchmark::State& state)
    {
        juce::ScopedJuceInitialiser_GUI juce;  // components and timers need the message manager
        TransportDisplayComponent display;
        display.setSize (480, 48);
        display.position = 1234567.0;
        juce::Image image (juce::Image::ARGB, 480, 48, true);

        for (auto _ : state)
        {
            juce::Graphics g (image);
            display.paintEntireComponent (g, true);
            display.position += 512.0;
            ++display.frameCounter;
        }

        reportRealTimeFraction (state, 0.033);
    }

    void paintSixteenChannelMeter (benchmark::State& state)
    {
        juce::ScopedJuceInitialiser_GUI juce;  // components and timers need the message manager
        AudioLevelMeter meter;
        meter.setSize (500, 300);
        meter.setNumChannels (16);

        for (int i = 0; i < 16; ++i)
            meter.getChannel (i)->level = -40.0f + (float) i * 2.5f;

        for (int i = 0; i < 20; ++i)
            meter.advanceBallistics();

        juce::Image image (juce::Image::ARGB, 500, 300, true);

        for (auto _ : state)
        {
            meter.advanceBallistics();
            juce::Graphics g (image);
            meter.paintEntireComponent (g, true);
        }

        reportRealTimeFraction (state, 0.016);
    }
}

BENCHMARK (paintTransportDisplay)->Unit (benchmark::kMicrosecond);
BENCHMARK (paintSixteenChannelMeter)->Unit (benchmark::kMicrosecond);
