#pragma once

#include "DelayDisplayState.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** EK-1's animated delay display: a lane per channel on a 2500 ms axis, an
    emitter sized by the input level and the train of echoes at multiples of
    the delay time, fading with the feedback, wobbling with the modulation and
    with strokes toward the other lane for the crossfeed. Repaints every 16 ms
    from the engine's display block, which it only reads. Message thread. */
class DelayVisualizer : public juce::Component,
                        private juce::Timer
{
public:
    explicit DelayVisualizer (const DelayDisplayState& state);
    ~DelayVisualizer() override;

    void paint (juce::Graphics&) override;
    void resized() override {}

    /** One lane's values, as the display block holds them for a channel. */
    struct LaneValues
    {
        float inputLevel, echoLevel, delayMs, feedback, crossfeed, modPhase, modDepth;
    };

    struct Echo
    {
        float x;      ///< position on the lane, modulation wobble included
        float gain;   ///< feedback gain of this repeat, 0..1
    };

    /** The echoes drawn on a lane starting at laneX with the given width: at
        most 16, none beyond 2500 ms or below a gain of 0.01. */
    static juce::Array<Echo> echoes (const LaneValues& values, float laneX, float laneWidth);

    static constexpr float spanMs = 2500.0f;
    static constexpr int maximumEchoes = 16;

private:
    void timerCallback() override { repaint(); }
    LaneValues valuesFor (bool isLeft) const;
    void drawLane (juce::Graphics&, juce::Rectangle<float> lane, bool isLeft);

    const DelayDisplayState& state;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DelayVisualizer)
};
