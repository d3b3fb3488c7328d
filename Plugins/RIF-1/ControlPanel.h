#pragma once

#include "ArpEngine.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>

namespace RIF1
{
    /** Paints the rounded, softly graded background shared by RIF-1's panels. */
    void paintPanel (juce::Graphics& g, juce::Rectangle<float> area, float cornerSize);

    /** The settings panel of the RIF-1 editor: ARP and HOLD switches, rate and
        direction choosers, octave, step, gate and swing knobs and the Euclid,
        Random and Clear pattern generators. Every control writes its engine
        field directly; the audio thread picks it up at its next block.
        Message thread. */
    class ControlPanel : public juce::Component
    {
    public:
        explicit ControlPanel (ArpEngine& engine);
        ~ControlPanel() override;

        /** Called after a setting changed. */
        std::function<void()> onSettingsChanged;
        /** Called after the step pattern or its length changed; onSettingsChanged when empty. */
        std::function<void()> onPatternEdited;

        /** Moves every bound control to the engine's value without notifying anyone. */
        void refreshFromEngine();

        void paint (juce::Graphics&) override;
        void resized() override;

        ArpEngine& engine;
        juce::ToggleButton enableToggle, holdToggle;
        juce::ComboBox rateBox, directionBox;
        juce::Label rateLabel, directionLabel;
        juce::Slider octavesKnob, stepsKnob, gateKnob, swingKnob, pulsesKnob;
        juce::TextButton euclidButton, randomButton, clearButton;

        static constexpr juce::uint32 captionColour = 0xff8294ad;

    private:
        void setupKnob (juce::Slider& knob, int minimum, int maximum, int value, const juce::String& caption);
        void addLabel (juce::Label& label, const juce::String& text);
        void placeKnob (juce::Rectangle<int> area, juce::Slider& knob);
        void settingsChanged();
        void patternEdited();
        void fillEuclidean();
        void fillRandom();
        void clearPattern();

        juce::OwnedArray<juce::Component> knobLabels;
        std::map<juce::Slider*, juce::Label*> labelForKnob;
        juce::Random patternRandom;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ControlPanel)
    };
}
