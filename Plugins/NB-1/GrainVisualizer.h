#pragma once

#include "GrainField.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The "GRAIN FIELD" display below NB-1's header: the selected table's
    waveform with the grain window and the position cursor, every sounding
    grain as a line on the waveform and a glowing dot on the position/pitch
    field, trails of new grains, twinkling specks, the output level bars, the
    LFO dial and the voice and grain counts. It draws what its GrainField
    model holds and handles no mouse input.

    Message thread only; a 22 ms timer advances the model and repaints. */
class GrainVisualizer : public juce::Component, private juce::Timer
{
public:
    /** Random draws for the specks come from the given generator. */
    GrainVisualizer (const GranularEngine&, juce::Random& specks);
    explicit GrainVisualizer (const GranularEngine&);
    ~GrainVisualizer() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** One step of the animation (the timer's callback): the model advances, the display repaints. */
    void tick();

    /** Where paint puts the two panels for the component's size. */
    struct Layout
    {
        juce::Rectangle<float> wavePanel, fieldPanel, fieldInner;
        float waveCentreY = 0.0f, waveDrawWidth = 0.0f;
    };
    static Layout layoutFor (float width, float height);

    void drawLevelBars (juce::Graphics&, juce::Rectangle<float> bounds);

    GrainField field;

private:
    void timerCallback() override { tick(); }
    void drawWavePanel (juce::Graphics&, const Layout&, const GrainField::Snapshot&);
    void drawField (juce::Graphics&, const Layout&, const GrainField::Snapshot&);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GrainVisualizer)
};
