/*
 * Sets up a routing module with two audio inputs and draws a loudspeaker on it. The pin setup and
 * the picture are static functions, so other modules can use them without an AudioOut object.
 */
#include "engine/AudioOut.h"

#include "modules/sound/SoundPins.h"

AudioOut::AudioOut()
    : RoutingModule ("Audio out", false)
{
}

AudioOut::~AudioOut() = default;

void AudioOut::configurePins()
{
    addStereoInputs (*this);
}

void AudioOut::addStereoInputs (Module& module)
{
    module.addPin (Terminal::IN, SoundPins::make (Terminal::AUDIO, "L", {}, &module));
    module.addPin (Terminal::IN, SoundPins::make (Terminal::AUDIO, "R", {}, &module));
}

void AudioOut::paint (juce::Graphics& g)
{
    Module::paint (g);
    drawOutputIcon (g, 25.0f, 40.0f);
}

void AudioOut::drawOutputIcon (juce::Graphics& g, float x, float y)
{
    g.setColour (juce::Colours::white);

    juce::Path speaker;
    speaker.addRectangle (x + 8.0f, y + 22.0f, 12.0f, 20.0f);
    // Two triangles share a diagonal and form the cone, which widens from 20 to 48 units.
    speaker.addTriangle (x + 20.0f, y + 22.0f, x + 36.0f, y + 8.0f, x + 36.0f, y + 56.0f);
    speaker.addTriangle (x + 20.0f, y + 22.0f, x + 36.0f, y + 56.0f, x + 20.0f, y + 42.0f);
    g.fillPath (speaker);

    for (const float radius : { 8.0f, 16.0f })
    {
        juce::Path wave;
        // Angles run clockwise from the top, so the arc bulges to the right, away from the cone.
        wave.addCentredArc (x + 38.0f, y + 32.0f, radius, radius, 0.0f, 0.6f, juce::MathConstants<float>::pi - 0.6f, true);
        g.strokePath (wave, juce::PathStrokeType (2.0f));
    }
}
