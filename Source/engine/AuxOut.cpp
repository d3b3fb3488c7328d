/*
 * Sets up a routing module with the same stereo inputs as AudioOut, but passes true to the base
 * class where AudioOut passes false.
 */
#include "engine/AuxOut.h"

#include "engine/AudioOut.h"

AuxOut::AuxOut()
    : RoutingModule ("Aux out", true)
{
}

AuxOut::~AuxOut() = default;

void AuxOut::configurePins()
{
    AudioOut::addStereoInputs (*this);
}

void AuxOut::paint (juce::Graphics& g)
{
    Module::paint (g);
    drawBusIcon (g, 25.0f, 40.0f);
}

void AuxOut::drawBusIcon (juce::Graphics& g, float x, float y)
{
    // Three lines merging into one: signals summed onto a bus.
    g.setColour (juce::Colours::white);

    juce::Path lines;
    for (const float rowY : { 12.0f, 32.0f, 52.0f })
    {
        // The row at 32 gives a level line; the other two slant towards the same junction.
        lines.startNewSubPath (x + 6.0f, y + rowY);
        lines.lineTo (x + 34.0f, y + 32.0f);
    }
    lines.startNewSubPath (x + 34.0f, y + 32.0f);
    lines.lineTo (x + 58.0f, y + 32.0f);
    g.strokePath (lines, juce::PathStrokeType (2.5f));
    // The dot is centred on that junction, at (34, 32).
    g.fillEllipse (x + 29.0f, y + 27.0f, 10.0f, 10.0f);
}
