/*
 * Connects the panel's controls to the engine's fields, which hold the actual settings. A user's
 * change is clamped, stored in the engine and then reported through settingsChanged or, for the
 * step pattern and its length, patternEdited. The other way round, the constructor and
 * refreshFromEngine copy engine values into the controls without notification, so that showing a
 * value never counts as an edit. The pulses knob stands apart: it has no engine field and is read
 * only when a Euclidean pattern is made.
 */
#include "ControlPanel.h"

namespace RIF1
{
    // The panel background that the control panel and the arpeggio display share.
    void paintPanel (juce::Graphics& g, juce::Rectangle<float> area, float cornerSize)
    {
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff1f2632), area.getCentreX(), area.getY(),
                                                 juce::Colour (0xff161b24), area.getCentreX(), area.getBottom(), false));
        g.fillRoundedRectangle (area, cornerSize);
        g.setColour (juce::Colour (0xff2c3543));
        g.drawRoundedRectangle (area, cornerSize, 1.0f);
    }

    ControlPanel::ControlPanel (ArpEngine& engineToEdit) : engine (engineToEdit)
    {
        // Gives each panel its own random sequence instead of the same patterns every time.
        patternRandom.setSeedRandomly();

        enableToggle.setButtonText ("ARP");
        enableToggle.setToggleState (engine.enabled.load(), juce::dontSendNotification);
        addAndMakeVisible (enableToggle);
        holdToggle.setButtonText ("HOLD");
        holdToggle.setToggleState (engine.hold.load(), juce::dontSendNotification);
        addAndMakeVisible (holdToggle);
        enableToggle.onClick = [this] { engine.enabled.store (enableToggle.getToggleState(), std::memory_order_relaxed); settingsChanged(); };
        holdToggle.onClick = [this] { engine.hold.store (holdToggle.getToggleState(), std::memory_order_relaxed); settingsChanged(); };

        addAndMakeVisible (rateBox);
        // Item ids are the index plus 1, since a ComboBox uses id 0 for "nothing selected": rate 2
        // has id 3.
        for (int i = 0; i < numRates; ++i)
            rateBox.addItem (rateOption (i).label, i + 1);
        rateBox.setSelectedId (engine.rate.load() + 1, juce::dontSendNotification);
        // With nothing selected the id is 0 and the index -1, which the limit turns into rate 0.
        rateBox.onChange = [this] { engine.rate.store (juce::jlimit (0, numRates - 1, rateBox.getSelectedId() - 1)); settingsChanged(); };
        addLabel (rateLabel, "RATE");

        addAndMakeVisible (directionBox);
        // The qualifier is needed: inside this class the plain name directionLabel means the Label
        // member, which hides the function.
        for (int i = 0; i < numDirections; ++i)
            directionBox.addItem (RIF1::directionLabel (i), i + 1);
        directionBox.setSelectedId (engine.direction.load() + 1, juce::dontSendNotification);
        directionBox.onChange = [this] { engine.direction.store (juce::jlimit (0, numDirections - 1, directionBox.getSelectedId() - 1)); settingsChanged(); };
        addLabel (directionLabel, "DIRECTION");

        setupKnob (octavesKnob, 1, 4, engine.octaves.load(), "OCTAVES");
        setupKnob (stepsKnob, 1, 16, engine.numSteps.load(), "STEPS");
        // The engine keeps gate and swing as fractions and the knobs show whole percents: 0.7
        // appears as 70 and is divided by 100 again when stored.
        setupKnob (gateKnob, 5, 100, juce::roundToInt (engine.gate.load() * 100.0f), "GATE %");
        setupKnob (swingKnob, 0, 70, juce::roundToInt (engine.swing.load() * 100.0f), "SWING %");
        octavesKnob.onValueChange = [this] { engine.octaves.store (juce::jlimit (1, 4, (int) octavesKnob.getValue())); settingsChanged(); };
        // The step count is part of the pattern, so it reports through patternEdited, unlike the
        // other knobs.
        stepsKnob.onValueChange = [this] { engine.numSteps.store (juce::jlimit (1, maxSteps, (int) stepsKnob.getValue())); patternEdited(); };
        gateKnob.onValueChange = [this] { engine.gate.store (juce::jlimit (0.05f, 1.0f, (float) gateKnob.getValue() / 100.0f)); settingsChanged(); };
        swingKnob.onValueChange = [this] { engine.swing.store (juce::jlimit (0.0f, 0.7f, (float) swingKnob.getValue() / 100.0f)); settingsChanged(); };
        setupKnob (pulsesKnob, 1, 16, 8, "PULSES");

        euclidButton.setButtonText ("Euclid");
        randomButton.setButtonText ("Random");
        clearButton.setButtonText ("Clear");
        for (auto* button : { &euclidButton, &randomButton, &clearButton })
            addAndMakeVisible (button);
        // The fill functions only write the engine; the report follows once, when the whole
        // pattern is in place.
        euclidButton.onClick = [this] { fillEuclidean(); patternEdited(); };
        randomButton.onClick = [this] { fillRandom(); patternEdited(); };
        clearButton.onClick = [this] { clearPattern(); patternEdited(); };
    }

    ControlPanel::~ControlPanel() = default;

    // Sets up a whole-number rotary knob with a caption above it. The value is set silently, and
    // the caption is filed under the knob's address so that placeKnob can find it during layout.
    void ControlPanel::setupKnob (juce::Slider& knob, int minimum, int maximum, int value, const juce::String& caption)
    {
        knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        knob.setRange (minimum, maximum, 1.0);
        knob.setValue (value, juce::dontSendNotification);
        knob.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 56, 16);
        addAndMakeVisible (knob);

        auto* label = new juce::Label();
        knobLabels.add (label);
        label->setText (caption, juce::dontSendNotification);
        label->setJustificationType (juce::Justification::centred);
        label->setColour (juce::Label::textColourId, juce::Colour (captionColour));
        addAndMakeVisible (label);
        labelForKnob[&knob] = label;
    }

    void ControlPanel::addLabel (juce::Label& label, const juce::String& text)
    {
        label.setText (text, juce::dontSendNotification);
        label.setJustificationType (juce::Justification::centred);
        label.setColour (juce::Label::textColourId, juce::Colour (captionColour));
        addAndMakeVisible (label);
    }

    // Call this after the engine's settings were changed from elsewhere. The knobs snap to whole
    // numbers, so a gate between two percents is shown rounded while the engine keeps its exact
    // value.
    void ControlPanel::refreshFromEngine()
    {
        enableToggle.setToggleState (engine.enabled.load(), juce::dontSendNotification);
        holdToggle.setToggleState (engine.hold.load(), juce::dontSendNotification);
        rateBox.setSelectedId (engine.rate.load() + 1, juce::dontSendNotification);
        directionBox.setSelectedId (engine.direction.load() + 1, juce::dontSendNotification);
        octavesKnob.setValue (engine.octaves.load(), juce::dontSendNotification);
        stepsKnob.setValue (engine.numSteps.load(), juce::dontSendNotification);
        gateKnob.setValue (engine.gate.load() * 100.0, juce::dontSendNotification);
        swingKnob.setValue (engine.swing.load() * 100.0, juce::dontSendNotification);
    }

    void ControlPanel::settingsChanged()
    {
        if (onSettingsChanged)
            onSettingsChanged();
    }

    // Only one of the two callbacks runs: once onPatternEdited is set, onSettingsChanged no longer
    // hears of pattern edits, so that handler has to do everything they require.
    void ControlPanel::patternEdited()
    {
        if (onPatternEdited)
            onPatternEdited();
        else
            settingsChanged();
    }

    // Spreads the pulses as evenly as whole steps allow over the active length. Steps beyond it,
    // all ratchet counts and the velocity of steps switched off stay as they were.
    void ControlPanel::fillEuclidean()
    {
        const auto n = juce::jlimit (1, maxSteps, engine.numSteps.load());
        engine.numSteps.store (n);
        // More pulses than steps means every step: 16 pulses in 8 steps count as 8. The limit also
        // lets a single subtraction bring the accumulator below n again.
        const auto pulses = juce::jlimit (0, n, (int) pulsesKnob.getValue());

        // Pulses fall at the end of each group: 3 in 8 switches on steps 3, 6 and 8.
        int accumulator = 0;
        // For 3 in 8 the accumulator runs 3, 6, 9 to 1, 4, 7, 10 to 2, 5, 8 to 0. Each drop
        // switches a step on, and ending at 0 means exactly the requested number of pulses was
        // placed.
        for (int i = 0; i < n; ++i)
        {
            auto& step = engine.steps[(size_t) i];
            accumulator += pulses;
            if (accumulator >= n)
            {
                accumulator -= n;
                step.on.store (true, std::memory_order_relaxed);
                step.vel.store (0.85f, std::memory_order_relaxed);
            }
            else
            {
                step.on.store (false, std::memory_order_relaxed);
            }
        }
        // Silent, because the button's handler reports the edit itself.
        stepsKnob.setValue (engine.numSteps.load(), juce::dontSendNotification);
    }

    void ControlPanel::fillRandom()
    {
        const auto n = juce::jlimit (0, maxSteps, engine.numSteps.load());
        for (int i = 0; i < n; ++i)
        {
            const auto r1 = patternRandom.nextFloat();
            const auto r2 = patternRandom.nextFloat();
            const auto r3 = patternRandom.nextFloat();
            // About 80 % of the steps are on and 15 % get two ratchets. Velocity starts at 0.45
            // and stays below 1: a draw of 0.5 gives 0.725. Steps that are off get values too,
            // which apply once they are switched on.
            engine.steps[(size_t) i].set (r1 < 0.8f, 0.45f + 0.55f * r2, r3 < 0.15f ? 2 : 1);
        }
    }

    // Clearing means a plain pattern, not silence: every step is switched on at velocity 0.8 with
    // a single hit, including those beyond the current length.
    void ControlPanel::clearPattern()
    {
        for (auto& step : engine.steps)
            step.set (true, 0.8f, 1);
    }

    void ControlPanel::resized()
    {
        // Each removeFrom call cuts its strip off the remaining area, so the order of the calls is
        // the layout; the right-hand buttons are therefore placed from the outside in, Clear
        // first.
        auto area = getLocalBounds().reduced (14, 10);

        auto topRow = area.removeFromTop (30);
        enableToggle.setBounds (topRow.removeFromLeft (70));
        topRow.removeFromLeft (6);
        holdToggle.setBounds (topRow.removeFromLeft (78));
        clearButton.setBounds (topRow.removeFromRight (64));
        topRow.removeFromRight (6);
        randomButton.setBounds (topRow.removeFromRight (70));
        topRow.removeFromRight (6);
        euclidButton.setBounds (topRow.removeFromRight (64));

        area.removeFromTop (10);
        auto choosers = area.removeFromTop (54);
        auto rateColumn = choosers.removeFromLeft (130);
        rateLabel.setBounds (rateColumn.removeFromTop (14));
        rateBox.setBounds (rateColumn.removeFromTop (28));
        choosers.removeFromLeft (12);
        auto directionColumn = choosers.removeFromLeft (180);
        directionLabel.setBounds (directionColumn.removeFromTop (14));
        directionBox.setBounds (directionColumn.removeFromTop (28));

        area.removeFromTop (8);
        // Integer division drops up to 4 pixels, which the last knob takes up: 503 pixels make
        // four columns of 100 and one of 103.
        const auto column = area.getWidth() / 5;
        for (auto* knob : { &octavesKnob, &stepsKnob, &gateKnob, &swingKnob })
            placeKnob (area.removeFromLeft (column), *knob);
        placeKnob (area, pulsesKnob);
    }

    void ControlPanel::placeKnob (juce::Rectangle<int> area, juce::Slider& knob)
    {
        area.removeFromLeft (4);
        area.removeFromRight (4);
        // The caption has to be cut off before the knob takes the rest; a knob without one gets
        // the full height.
        if (const auto found = labelForKnob.find (&knob); found != labelForKnob.end() && found->second != nullptr)
            found->second->setBounds (area.removeFromTop (14));
        knob.setBounds (area);
    }

    void ControlPanel::paint (juce::Graphics& g)
    {
        paintPanel (g, getLocalBounds().toFloat().reduced (1.0f), 10.0f);
    }
}
