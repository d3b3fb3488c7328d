/*
 * Places the line by converting samples to seconds and then to pixels from the area's left edge.
 * setArea and the inline setters only store values, which take effect at the next setPlayPosition.
 */
#include "ui/arrangement/PositionMarker.h"

PositionMarker::PositionMarker (juce::int64 total, double newPixelsPerSecond, double rate)
    : totalSamples (total), pixelsPerSecond (newPixelsPerSecond), sampleRate (rate)
{
    setInterceptsMouseClicks (false, false);
    setAlwaysOnTop (true);
}

void PositionMarker::setPlayPosition (juce::int64 samplePosition)
{
    playPosition = samplePosition;

    // With the area at x 140, sample 88200 at 44100 Hz and zoom 40 gives x 220.
    if (totalSamples > 0 && sampleRate > 0.0)
        setTopLeftPosition (areaX + (int) ((double) samplePosition / sampleRate * pixelsPerSecond), areaY);

    repaint();
}

void PositionMarker::setPixelsPerSecond (double newPixelsPerSecond)
{
    pixelsPerSecond = newPixelsPerSecond;
    setPlayPosition (playPosition);
}

void PositionMarker::setArea (int x, int y, int width, int height)
{
    areaX = x;
    areaY = y;
    areaWidth = width;
    areaHeight = height;
}

void PositionMarker::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::green);
}
