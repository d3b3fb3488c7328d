#pragma once

#include "PresetDialogs.h"
#include "PresetManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** What the editors of the XML-preset synthesizers share: the knob record
    and its set-up, the text-box colours, the header with its preset row, the
    preset selector's contents and the captioned panels behind the knobs.
    Message thread only. */
namespace SynthEditorParts
{
    /** One rotary control: the slider, its caption above it and its parameter binding. */
    struct Knob
    {
        juce::Slider slider;
        juce::Label label;
        std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;
    };

    /** Dark text box with light digits and no outline. */
    void styleTextBox (juce::Slider&);

    /** A rotary knob with an editable value below it and a bold caption, bound to the parameter. */
    void configureKnob (juce::Component& editor, Knob&, juce::AudioProcessorValueTreeState&, const juce::String& parameterID,
                        const juce::String& caption);

    /** The bold caption of a selector ("SOURCE", "OCTAVE"). */
    void styleSelectorCaption (juce::Component& editor, juce::Label&, const juce::String& text);

    /** The large title ("NB - 1") and the italic subtitle under it. */
    void styleTitles (juce::Component& editor, juce::Label& title, const juce::String& titleText, juce::Label& subtitle,
                      const juce::String& subtitleText);

    /** FACTORY then USER headings with their presets (ids from 1 across both);
        the first item named as the current preset is selected, without notification. */
    void fillPresetCombo (juce::ComboBox&, const PresetManager&);

    /** The preset row's pieces, laid out from the right end of the header. */
    struct PresetRow
    {
        juce::Label& title;
        juce::Label& subtitle;
        juce::ComboBox& presets;
        juce::Button &previous, &next, &save, &remove, &folder;
    };
    void layoutHeader (juce::Rectangle<int> editorBounds, const PresetRow&);

    /** Shows the preset row and gives its controls their actions: choosing a
        preset by name, stepping back and forth, and the dialogs' save, delete
        and folder actions. */
    void connectPresetRow (juce::Component& editor, const PresetRow&, PresetManager&, PresetDialogs&);

    /** Background gradient, header band with its two lines and the title's underline. */
    void paintBackground (juce::Graphics&, int width, int height);

    /** A rounded knob panel with its title in the top-left corner. */
    void paintPanel (juce::Graphics&, juce::Rectangle<float> panel, const juce::String& title, float titleWidth);
}
