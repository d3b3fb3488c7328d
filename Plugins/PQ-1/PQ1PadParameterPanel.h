#pragma once

#include "PQ1AudioProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace PQ1
{
    /** The knob panel of the selected pad in PQ-1's editor: volume, pan,
        pitch, fine, attack, release, start, reverse, choke, sample load and
        clear, and the kit's master volume. Edits go straight into the pad's
        atomics; voices take them at their next start. Message thread. */
    class PadParameterPanel : public juce::Component,
                              public juce::Slider::Listener,
                              public juce::Button::Listener
    {
    public:
        explicit PadParameterPanel (PQ1AudioProcessor&);
        ~PadParameterPanel() override;

        void paint (juce::Graphics&) override;
        void resized() override;
        void sliderValueChanged (juce::Slider*) override;
        void buttonClicked (juce::Button*) override;

        /** Shows the pad's and the engine's values without writing them back. */
        void refreshFromPad();
        static void configureKnob (juce::Slider&, juce::Label&);
        void openFileChooser();
        /** The chooser's answer: loads into the pad selected now. */
        bool loadChosenFile (const juce::File&);

        PQ1AudioProcessor* processor;
        int padIndex = 0;
        bool updating = false;
        juce::Slider volumeKnob, panKnob, pitchKnob, fineKnob, attackKnob, releaseKnob, startKnob, masterKnob;
        juce::Label knobLabels[8];
        juce::TextButton reverseButton { "REVERSE" }, chokeButton { "CHOKE" }, loadButton { "Load Sample" }, clearButton { "Clear" };
        std::unique_ptr<juce::FileChooser> fileChooser;
        std::function<void()> onPadEdited;

        std::array<juce::Slider*, 8> knobs() { return { &volumeKnob, &panKnob, &pitchKnob, &fineKnob, &attackKnob, &releaseKnob, &startKnob, &masterKnob }; }

    private:
        int shownPad() const { return juce::jlimit (0, 15, padIndex); }

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PadParameterPanel)
    };
}
