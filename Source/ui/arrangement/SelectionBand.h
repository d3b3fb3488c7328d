#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The selection rectangle of the arrangement: armed by a plain left press
    off any region, active once the pointer has moved 4 pixels, ended by the
    release. Navigator coordinates; message thread. */
class SelectionBand
{
public:
    static constexpr int startDistance = 4;

    /** A press: armed only for the left button alone (shift, control and
        command allowed) off any region; shift or command make it add to the
        selection. */
    void press (juce::Point<int> at, bool onRegion, const juce::ModifierKeys& mods);

    /** A drag of the left button. True exactly when this drag started the
        band, so the caller clears the selection first unless it adds to it. */
    bool drag (juce::Point<int> to, const juce::ModifierKeys& mods);

    /** The release: the band's rectangle when it was active (empty otherwise); the band is idle after. */
    juce::Rectangle<int> release();

    bool isArmed() const noexcept { return armed; }
    bool isActive() const noexcept { return active; }
    bool isAdditive() const noexcept { return additive; }
    juce::Rectangle<int> getRect() const noexcept { return rect; }

private:
    bool armed = false, active = false, additive = false;
    juce::Point<int> start;
    juce::Rectangle<int> rect;
};
