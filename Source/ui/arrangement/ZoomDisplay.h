#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The overlay that shows the zoom for a moment after it changes: it fades
    in, stays a second after the last change and fades out, then hides and
    stops its timer. Transparent to the mouse. Message thread. */
class ZoomDisplay : public juce::Component,
                    private juce::Timer
{
public:
    ZoomDisplay();

    /** Shows the value and keeps the overlay up for another second from now. */
    void showZoom (float pixelsPerSecond);
    float getZoom() const noexcept { return zoom; }
    bool isFadingOut() const noexcept { return fadingOut; }

    /** One 16 ms step of the fade (the timer calls it; tests call it with their own clock). */
    void step (double nowMs);

    void paint (juce::Graphics&) override;

    static constexpr int timerMs = 16;
    static constexpr double holdMs = 1000.0;

private:
    void timerCallback() override;

    float zoom = 0.0f;
    double hideAtMs = 0.0;
    bool fadingOut = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZoomDisplay)
};
