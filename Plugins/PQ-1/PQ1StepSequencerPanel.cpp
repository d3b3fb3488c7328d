/*
 * Lays out the sequencer's controls above the step grid and ties them to the sequencer's atomics.
 * User changes pass through the callbacks set in the constructor, while refreshFromSequencer
 * carries stored values back to the controls without notification, so they are not echoed. A timer
 * polls the play-head values and hands them to the grid. In the combo boxes an item's id is its
 * stored value plus one, because JUCE keeps id 0 for no selection.
 */
#include "PQ1StepSequencerPanel.h"

#include "PQ1Painters.h"

namespace PQ1
{
    StepSequencerPanel::StepSequencerPanel (PQ1AudioProcessor& owner)
        : processor (owner), stepGrid (owner)
    {
        // The callbacks below keep this reference after the constructor has returned. It names a
        // member of the processor, which must therefore outlive the panel.
        auto& sequencer = processor.sequencer;

        seqModeButton.setClickingTogglesState (true);
        seqModeButton.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xffff9a4a));
        seqModeButton.setColour (juce::TextButton::textColourOnId, juce::Colour (0xff10141d));

        syncBox.addItem ("Host Sync", 1);
        syncBox.addItem ("Note Trigger", 2);
        holdBox.addItem ("Gate", 1);
        holdBox.addItem ("Latch", 2);
        // Labels come from the table the clock uses, so an entry's position here must stay equal
        // to its rate index.
        for (int rate = 0; rate < 6; ++rate)
            rateBox.addItem (seqRateOption (rate).label, rate + 1);

        stepsSlider.setSliderStyle (juce::Slider::IncDecButtons);
        stepsSlider.setRange (1.0, 16.0, 1.0);
        stepsSlider.setTextBoxStyle (juce::Slider::TextBoxLeft, false, 42, 22);
        stepsSlider.textFromValueFunction = [] (double value) { return juce::String ((int) value) + " st"; };

        swingSlider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        // Angles run clockwise from the top: 225 to 495 degrees, a sweep of 270 with the gap at
        // the bottom.
        swingSlider.setRotaryParameters (1.25f * juce::MathConstants<float>::pi, 2.75f * juce::MathConstants<float>::pi, true);
        swingSlider.setRange (0.0, 70.0, 1.0);
        swingSlider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 56, 16);
        swingSlider.textFromValueFunction = [] (double value) { return juce::String ((int) value) + " %"; };

        // Comes after the ranges and items are set, since a slider limits its value to its range
        // and a box can only select an id it holds.
        refreshFromSequencer();
        // Setting a value the slider already has, such as swing 0, does not rewrite its text, so
        // the suffix is asked for here.
        stepsSlider.updateText();
        swingSlider.updateText();

        seqModeButton.onClick = [this, &sequencer]
        {
            sequencer.enabled.store (seqModeButton.getToggleState(), std::memory_order_release);
            // The status line and its colour depend on the mode and are drawn by the panel itself.
            repaint();
        };
        // With nothing selected the id is 0 and the result -1, which the limit turns into 0; the
        // two boxes below work alike.
        syncBox.onChange = [this, &sequencer] { sequencer.sync.store (juce::jlimit (0, 1, syncBox.getSelectedId() - 1), std::memory_order_release); };
        holdBox.onChange = [this, &sequencer] { sequencer.hold.store (juce::jlimit (0, 1, holdBox.getSelectedId() - 1), std::memory_order_release); };
        rateBox.onChange = [this, &sequencer] { sequencer.rate.store (juce::jlimit (0, 5, rateBox.getSelectedId() - 1), std::memory_order_release); };
        stepsSlider.onValueChange = [this, &sequencer]
        {
            sequencer.numSteps.store (juce::jlimit (1, 16, (int) stepsSlider.getValue()), std::memory_order_release);
            // The number of columns and their width follow numSteps.
            stepGrid.repaint();
        };
        swingSlider.onValueChange = [this, &sequencer]
        {
            // Percent becomes a fraction of a step: at 50 and a rate of 1/16, every odd step comes
            // 0.5 * 0.25 = 0.125 beats late.
            sequencer.swing.store (juce::jlimit (0.0f, 0.7f, (float) swingSlider.getValue() * 0.01f), std::memory_order_release);
        };
        clearButton.onClick = [this]
        {
            stepGrid.model.clear();
            stepGrid.repaint();
        };
        randomButton.onClick = [this]
        {
            juce::Random random;
            // Seeded on each click, so that repeated clicks give different patterns.
            random.setSeedRandomly();
            stepGrid.model.randomise (random);
            stepGrid.repaint();
        };

        for (auto* child : std::initializer_list<juce::Component*> { &seqModeButton, &syncBox, &holdBox, &rateBox, &stepsSlider,
                                                                    &swingSlider, &clearButton, &randomButton, &stepGrid })
            addAndMakeVisible (child);
        // About 30 polls a second, started once the controls are set up.
        startTimer (33);
    }

    StepSequencerPanel::~StepSequencerPanel()
    {
        // Stopped before the members go, as the callback uses stepGrid.
        stopTimer();
    }

    // Call it after the settings change from elsewhere, such as a kit. With notification on, the
    // sliders would write their rounded values back: a swing of 0.333 shows as 33 and would be
    // stored as 0.33.
    void StepSequencerPanel::refreshFromSequencer()
    {
        const auto& sequencer = processor.sequencer;
        seqModeButton.setToggleState (sequencer.enabled.load (std::memory_order_acquire), juce::dontSendNotification);
        syncBox.setSelectedId (sequencer.sync.load() + 1, juce::dontSendNotification);
        holdBox.setSelectedId (sequencer.hold.load() + 1, juce::dontSendNotification);
        rateBox.setSelectedId (sequencer.rate.load() + 1, juce::dontSendNotification);
        stepsSlider.setValue (sequencer.numSteps.load(), juce::dontSendNotification);
        swingSlider.setValue (sequencer.swing.load() * 100.0, juce::dontSendNotification);
    }

    juce::String StepSequencerPanel::statusText() const
    {
        // The two escaped bytes are a middle dot in UTF-8, which is why the text goes through
        // fromUTF8.
        return juce::String::fromUTF8 (processor.sequencer.enabled.load (std::memory_order_acquire)
                                           ? "MODE ACTIVE \xc2\xb7 notes trigger the sequence"
                                           : "MODE OFF \xc2\xb7 notes play pads directly");
    }

    void StepSequencerPanel::timerCallback()
    {
        const auto step = processor.sequencer.currentStep.load (std::memory_order_relaxed);
        const auto playing = processor.sequencer.playing.load (std::memory_order_relaxed);
        // Between two steps nothing has changed, and the whole grid need not be drawn again.
        if (step == stepGrid.shownStep && playing == stepGrid.shownPlaying)
            return;
        stepGrid.shownStep = step;
        stepGrid.shownPlaying = playing;
        stepGrid.repaint();
    }

    void StepSequencerPanel::resized()
    {
        const auto width = getWidth(), height = getHeight();
        auto content = juce::Rectangle<int> (12, 8, juce::jmax (0, width - 24), juce::jmax (0, height - 16));
        auto row = content.removeFromTop (juce::jmin (32, content.getHeight()));
        row.removeFromTop (juce::jmin (4, row.getHeight()));
        row.removeFromLeft (juce::jmin (4, row.getWidth()));

        // Each control takes its width (or what is left) from one end of the row; a null one is a gap.
        const auto take = [&row] (bool fromLeft, juce::Component* component, int size)
        {
            // The size is cut to what is left of the row, so in a narrow panel the later controls
            // shrink to nothing instead of overlapping.
            const auto taken = fromLeft ? row.removeFromLeft (juce::jmin (size, row.getWidth()))
                                        : row.removeFromRight (juce::jmin (size, row.getWidth()));
            if (component != nullptr)
                component->setBounds (taken);
        };

        // The left group takes 526 px and the right one 198. A panel 800 px wide has a row of 772,
        // which leaves 48 px free between them.
        for (const auto& [component, size] : std::initializer_list<std::pair<juce::Component*, int>> {
                 { &seqModeButton, 96 }, { nullptr, 10 }, { &syncBox, 120 }, { nullptr, 6 }, { &holdBox, 84 }, { nullptr, 6 },
                 { &rateBox, 84 }, { nullptr, 6 }, { &stepsSlider, 104 }, { nullptr, 10 } })
            take (true, component, size);
        // Taken from the right edge inwards, so swing ends up outermost, then Random, then Clear.
        for (const auto& [component, size] : std::initializer_list<std::pair<juce::Component*, int>> {
                 { &swingSlider, 60 }, { nullptr, 8 }, { &randomButton, 64 }, { nullptr, 6 }, { &clearButton, 60 } })
            take (false, component, size);

        content.removeFromTop (juce::jmin (6, content.getHeight()));
        // The grid gets all the height that remains, possibly none.
        stepGrid.setBounds (content);
    }

    void StepSequencerPanel::paint (juce::Graphics& g)
    {
        const auto width = (float) getWidth(), height = (float) getHeight();
        drawVelourPanel (g, { 1.0f, 1.0f, juce::jmax (0.0f, width - 2.0f), juce::jmax (0.0f, height - 2.0f) }, 12.0f,
                         juce::Colour (0xff1a212c), juce::Colour (0xff0d1118), juce::Colour (0xff262e3a));

        // Shrinks the text line in a panel less than 34 px high, down to 0 at 18.
        const auto lineHeight = juce::jlimit (0, 16, getHeight() - 18);
        g.setColour (juce::Colour (0xffe2c8a8));
        g.setFont (juce::Font (11.0f, juce::Font::bold));
        g.drawText ("STEP SEQUENCER", 15, 9, juce::jlimit (0, 160, getWidth() - 30), lineHeight, juce::Justification::centredLeft, true);

        const auto enabled = processor.sequencer.enabled.load (std::memory_order_acquire);
        g.setColour (juce::Colour (enabled ? 0xffff9a4a : 0xff556581));
        g.setFont (juce::Font (10.0f, juce::Font::bold));
        // Keeps 181 px free on both sides: a panel 800 px wide leaves 438 for the text, and one of
        // 362 or less leaves none.
        g.drawText (statusText(), 181, 9, juce::jmax (0, getWidth() - 362), lineHeight, juce::Justification::centredLeft, true);
    }
}
