#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The dark palette of the quick-start screen and the settings dialog. */
namespace SettingsPalette
{
    const juce::Colour background (0xff1b1b25), surface (0xff2a2a3a), surfaceLight (0xff32324a), border (0x33ffffff),
                       accent (0xff6366f1), accentSecondary (0xff8b5cf6), accentSuccess (0xff10b981),
                       textPrimary (0xfff1f5f9), gradientMiddle (0xff5b21b6);

    /** Dark colours for a component and (through colour lookup) everything inside it. */
    void applyTo (juce::Component& component);

    /** A header card: the gradient, a faint line along its top. */
    void paintHeaderCard (juce::Graphics& g, juce::Rectangle<int> bounds, float cornerRadius);

    /** The page background: the base colour with a glow from above the centre. */
    void paintBackground (juce::Graphics& g, juce::Rectangle<int> bounds, float glowY, float fadeFraction);

    void styleToggle (juce::ToggleButton& toggle, juce::Colour textColour);
}
