#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The play-head line over the lanes: 2 pixels wide, green, on top of its
    siblings and transparent to the mouse. It stands at the lane area's x
    plus the play position in seconds times the zoom. Message thread. */
class PositionMarker : public juce::Component
{
public:
    PositionMarker (juce::int64 totalSamples, double pixelsPerSecond, double sampleRate);

    /** Moves the line to a sample position (kept where it is without a length or a rate). */
    void setPlayPosition (juce::int64 samplePosition);
    juce::int64 getPlayPosition() const noexcept { return playPosition; }

    void setPixelsPerSecond (double newPixelsPerSecond);
    double getPixelsPerSecond() const noexcept { return pixelsPerSecond; }
    void setSampleRate (double rate) noexcept { sampleRate = rate; }
    void setTotalSamples (juce::int64 total) noexcept { totalSamples = total; }
    /** The lanes' area in the navigator; the line's x counts from its left edge. */
    void setArea (int x, int y, int width, int height);

    void paint (juce::Graphics&) override;

private:
    juce::int64 totalSamples, playPosition = 0;
    double pixelsPerSecond, sampleRate;
    int areaX = 0, areaY = 0, areaWidth = 0, areaHeight = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PositionMarker)
};
