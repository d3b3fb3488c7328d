#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <vector>

/** What tells the three drum synthesizer editors apart: their size, texts,
    palette, panel proportions and knob table. Their painting and layout are
    the same and live here; the editor template (DrumSynthEditor) applies
    them. Message thread. */
struct DrumEditorStyle
{
    struct Knob
    {
        const char* caption;
        const char* parameterId;
        int panel;   ///< 0, 1 or 2
    };

    struct Layout
    {
        juce::Rectangle<int> auditionButton, presetBar, scope;
        std::array<juce::Rectangle<int>, 3> panels;
        std::vector<juce::Rectangle<int>> captions, knobs;   ///< in knob table order
    };

    juce::String code, subtitle;
    int width, height, subtitleWidth, titleBlockWidth;
    float panelFactor1, panelFactor2;
    std::array<juce::String, 3> panelTitles;
    juce::Colour glow, codeText, divider, family, subtitleColour, panelAccent, panelTitle, knobCaption, knobValue;
    std::vector<Knob> knobs;

    /** Slices the editor's bounds: header (title block, preset row, audition
        button), the display, three panels and one column per knob. */
    Layout layOut (juce::Rectangle<int> bounds) const;

    /** Background, glow, header plate and texts, then every panel with a non-empty rectangle. */
    void paintFrame (juce::Graphics&, int editorWidth, int editorHeight, const std::array<juce::Rectangle<int>, 3>& panels) const;

    void paintPanel (juce::Graphics&, juce::Rectangle<int> area, const juce::String& title) const;

    /** Caption and knob setup: a rotary knob with an editable value box
        below, velocity dragging without a mode key, no double-click reset. */
    void configureKnob (juce::Label& caption, juce::Slider& knob, const juce::String& captionText) const;
};
