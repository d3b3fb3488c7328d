/*
 * Connects eight knobs and four buttons to the selected pad and to the engine's master gain.
 * Values travel two ways: refreshFromPad copies the pad into the controls, and the listener
 * methods store a user's edit back into the pad. The updating flag separates the two, so showing a
 * pad never counts as editing it. Loading and clearing a sample go through the engine and end with
 * a refresh and onPadEdited. Whoever changes padIndex has to call refreshFromPad afterwards, since
 * nothing here watches it.
 */
#include "PQ1PadParameterPanel.h"

#include "PQ1EditorTexts.h"
#include "PQ1Painters.h"

namespace PQ1
{
    namespace
    {
        // Everything that differs between knobs. A skew below 1 gives the low end more of the
        // knob's travel, as ATTACK and RELEASE use it.
        struct KnobSpec
        {
            const char* caption;
            double minimum, maximum, interval, skew, initial;
            std::function<juce::String (double)> text;
        };

        // The entries must stay in the order of knobs() and knobLabels, because the constructor
        // pairs all three by index. The table is built once, at the first call.
        const std::array<KnobSpec, 8>& knobSpecs()
        {
            // The initial values of the seven pad knobs equal those of Pad::resetSettings, such as
            // 1 ms attack and 200 ms release.
            static const std::array<KnobSpec, 8> specs {{
                { "VOLUME", -60.0, 12.0, 0.1, 1.0, 0.0, [] (double v) { return EditorTexts::decibels (v); } },
                { "PAN", -1.0, 1.0, 0.01, 1.0, 0.0, [] (double v) { return EditorTexts::pan (v); } },
                { "PITCH", -24.0, 24.0, 1.0, 1.0, 0.0, [] (double v) { return EditorTexts::truncated (v, "st"); } },
                { "FINE", -100.0, 100.0, 1.0, 1.0, 0.0, [] (double v) { return EditorTexts::truncated (v, "ct"); } },
                { "ATTACK", 0.0, 500.0, 0.1, 0.5, 1.0, [] (double v) { return EditorTexts::truncated (v, "ms"); } },
                { "RELEASE", 5.0, 4000.0, 1.0, 0.4, 200.0, [] (double v) { return EditorTexts::truncated (v, "ms"); } },
                { "START", 0.0, 0.99, 0.001, 1.0, 0.0, [] (double v) { return EditorTexts::percentOfOne (v); } },
                { "MASTER", -24.0, 12.0, 0.1, 1.0, 0.0, [] (double v) { return EditorTexts::decibels (v); } },
            }};
            return specs;
        }

    }

    PadParameterPanel::PadParameterPanel (PQ1AudioProcessor& owner) : processor (&owner)
    {
        const auto sliders = knobs();
        for (size_t index = 0; index < sliders.size(); ++index)
        {
            const auto& spec = knobSpecs()[index];
            auto& knob = *sliders[index];
            knob.textFromValueFunction = spec.text;
            knob.setRange (spec.minimum, spec.maximum, spec.interval);
            knob.setSkewFactor (spec.skew);
            knob.setValue (spec.initial, juce::dontSendNotification);
            // Needed because installing a text function does not redraw the text, and setting a
            // value the knob already has changes nothing.
            knob.updateText();
            knobLabels[index].setText (spec.caption, juce::dontSendNotification);
            configureKnob (knob, knobLabels[index]);
            // Listening starts only after range and value are set, so the setup cannot write into
            // a pad.
            knob.addListener (this);
            addAndMakeVisible (knob);
            addAndMakeVisible (knobLabels[index]);
        }

        // The state flips before the listener is called, so buttonClicked reads the new state.
        reverseButton.setClickingTogglesState (true);
        chokeButton.setClickingTogglesState (true);
        for (auto* button : { &reverseButton, &chokeButton, &loadButton, &clearButton })
        {
            button->addListener (this);
            addAndMakeVisible (button);
        }
    }

    PadParameterPanel::~PadParameterPanel()
    {
        // The chooser's callback holds a bare this, so the chooser goes before the other members.
        fileChooser.reset();
    }

    void PadParameterPanel::configureKnob (juce::Slider& slider, juce::Label& label)
    {
        slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        // The angles run clockwise from the top, 225 to 495 degrees: a 270 degree sweep with the
        // gap at the bottom.
        slider.setRotaryParameters (1.25f * juce::MathConstants<float>::pi, 2.75f * juce::MathConstants<float>::pi, true);
        slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 80, 18);
        slider.setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
        slider.setColour (juce::Slider::textBoxBackgroundColourId, juce::Colours::transparentBlack);
        slider.setColour (juce::Slider::textBoxTextColourId, juce::Colour (0xffffe6c2));
        slider.setVelocityBasedMode (true);
        slider.setMouseDragSensitivity (180);

        label.setJustificationType (juce::Justification::centred);
        label.setFont (juce::Font (11.0f, juce::Font::bold));
        label.setColour (juce::Label::textColourId, juce::Colour (0xffd0a878));
        label.setInterceptsMouseClicks (false, false);
    }

    // Works on the clamped pad, so an out-of-range padIndex shows pad 0 or 15. Besides the silent
    // setters, the flag stops both listener methods while the values are half copied.
    void PadParameterPanel::refreshFromPad()
    {
        updating = true;
        const auto& pad = processor->engine.pads[(size_t) shownPad()];
        volumeKnob.setValue (pad.gainDb.load(), juce::dontSendNotification);
        panKnob.setValue (pad.pan.load(), juce::dontSendNotification);
        pitchKnob.setValue (pad.pitchSemis.load(), juce::dontSendNotification);
        fineKnob.setValue (pad.fineCents.load(), juce::dontSendNotification);
        attackKnob.setValue (pad.attackMs.load(), juce::dontSendNotification);
        releaseKnob.setValue (pad.releaseMs.load(), juce::dontSendNotification);
        startKnob.setValue (pad.startPos.load(), juce::dontSendNotification);
        reverseButton.setToggleState (pad.reverse.load(), juce::dontSendNotification);
        // The two hat pads choke each other by default, so their button shows on.
        chokeButton.setToggleState (pad.chokeGroup.load() > 0 || padIndex == 4 || padIndex == 5, juce::dontSendNotification);
        // The master gain belongs to the engine, so it is the same whichever pad is shown.
        masterKnob.setValue (processor->engine.masterGainDb.load (std::memory_order_acquire), juce::dontSendNotification);
        updating = false;
    }

    void PadParameterPanel::sliderValueChanged (juce::Slider* slider)
    {
        if (updating)
            return;
        // The slider's address decides which atomic is written. Only the master knob ignores the
        // pad; its release store pairs with the acquire load in refreshFromPad.
        auto& pad = processor->engine.pads[(size_t) shownPad()];
        const auto value = (float) slider->getValue();
        if (slider == &volumeKnob)        pad.gainDb.store (value);
        else if (slider == &panKnob)      pad.pan.store (value);
        else if (slider == &pitchKnob)    pad.pitchSemis.store (value);
        else if (slider == &fineKnob)     pad.fineCents.store (value);
        else if (slider == &attackKnob)   pad.attackMs.store (value);
        else if (slider == &releaseKnob)  pad.releaseMs.store (value);
        else if (slider == &startKnob)    pad.startPos.store (value);
        else if (slider == &masterKnob)   processor->engine.masterGainDb.store (value, std::memory_order_release);
    }

    void PadParameterPanel::buttonClicked (juce::Button* button)
    {
        if (updating)
            return;
        // Reverse and choke store the button's new state. Every pad switched on here gets the same
        // choke group, 9, which no default slot uses; switching off stores 0.
        auto& pad = processor->engine.pads[(size_t) shownPad()];
        if (button == &reverseButton)
            pad.reverse.store (reverseButton.getToggleState());
        else if (button == &chokeButton)
            pad.chokeGroup.store (chokeButton.getToggleState() ? 9 : 0);
        else if (button == &loadButton)
            openFileChooser();
        else if (button == &clearButton)
        {
            // Tests the raw index, not the clamped one: with padIndex at 20 the panel shows pad
            // 15, but Clear must not empty it.
            if (juce::isPositiveAndBelow (padIndex, 16))
            {
                // The pad is stopped before its sample is taken away, the same order as in
                // loadChosenFile.
                processor->engine.stopPad (padIndex);
                processor->engine.clearPadSample (padIndex);
            }
            refreshFromPad();
            repaint();
            if (onPadEdited)
                onPadEdited();
        }
    }

    void PadParameterPanel::openFileChooser()
    {
        // Kept in a member because the chooser must live until the asynchronous answer arrives.
        // Opening again replaces the earlier one.
        fileChooser = std::make_unique<juce::FileChooser> (juce::String ("Choose audio sample for ") + getDefaultSlot (shownPad()).longName,
                                                           juce::File::getSpecialLocation (juce::File::userMusicDirectory),
                                                           EditorTexts::sampleFilePatterns);
        fileChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                                  [this] (const juce::FileChooser& chooser) { loadChosenFile (chooser.getResult()); });
    }

    bool PadParameterPanel::loadChosenFile (const juce::File& file)
    {
        // A cancelled chooser answers with an empty File, which ends here with the pad untouched.
        if (! file.existsAsFile() || ! juce::isPositiveAndBelow (padIndex, 16))
            return false;
        // Stopping comes before loading, so the pad falls silent even when the load is then
        // refused. In that case the knobs are not refreshed and onPadEdited is not called.
        processor->engine.stopPad (padIndex);
        if (! processor->engine.loadPadSample (padIndex, file))
            return false;
        refreshFromPad();
        if (onPadEdited)
            onPadEdited();
        return true;
    }

    void PadParameterPanel::paint (juce::Graphics& g)
    {
        const auto width = getWidth(), height = getHeight();
        drawVelourPanel (g, { 1.0f, 1.0f, juce::jmax (0.0f, (float) width - 2.0f), juce::jmax (0.0f, (float) height - 2.0f) }, 12.0f,
                         juce::Colour (0xff1a212c), juce::Colour (0xff0d1118), juce::Colour (0xff262e3a));
        g.setColour (juce::Colour (0xffe2c8a8));
        g.setFont (juce::Font (11.0f, juce::Font::bold));
        // The title's height shrinks with the panel: 16 pixels from a height of 34 up, 7 at 25,
        // and 0 at 18 or less.
        g.drawText (EditorTexts::padTitle (shownPad()), 15, 9, juce::jmax (width - 30, 0), juce::jlimit (0, 16, height - 18),
                    juce::Justification::centredLeft, true);
        g.setColour (juce::Colour (0x33ffa860));
        g.drawLine (15.0f, 33.0f, (float) width - 15.0f, 33.0f, 1.0f);
    }

    void PadParameterPanel::resized()
    {
        const auto areaWidth = juce::jmax (0, getWidth() - 24);
        const auto columnWidth = areaWidth / 4;
        // Of the 72 pixels, 36 lie above the first band, where the title and its line are drawn.
        auto remaining = juce::jmax (0, getHeight() - 72);
        auto y = 36;

        // Hands out the next strip from the top, cut to what is left, so strips never overlap or
        // turn negative. All bands together need 300 pixels, a panel height of 372. At 300 only
        // 228 remain: the third knob band gets 52 and the buttons get none.
        const auto band = [&] (int size)
        {
            const auto taken = juce::jmin (size, remaining);
            const auto top = y;
            y += taken;
            remaining -= taken;
            return std::pair<int, int> { top, taken };
        };
        // A cell is a caption of up to 16 pixels with the knob below it, inset by 4 pixels on both
        // sides. The index must mean the same knob in knobLabels and knobs().
        const auto placeKnob = [&] (int index, int column, std::pair<int, int> row)
        {
            knobLabels[index].setBounds (12 + column * columnWidth, row.first, columnWidth, juce::jmin (16, row.second));
            knobs()[(size_t) index]->setBounds (16 + column * columnWidth, row.first + juce::jmin (16, row.second),
                                                juce::jmax (0, columnWidth - 8), juce::jmax (0, row.second - 16));
        };

        const auto first = band (84);
        for (int column = 0; column < 4; ++column)
            placeKnob (column, column, first);
        band (4);
        // Holds knobs 4 to 6, ATTACK, RELEASE and START; the fourth column stays empty.
        const auto second = band (84);
        for (int column = 0; column < 3; ++column)
            placeKnob (4 + column, column, second);
        band (4);

        // MASTER sits in the third band: below the buttons there is no room at the editor's size.
        const auto third = band (84);
        placeKnob (7, 3, third);
        band (8);

        const auto buttons = band (32);
        // Three gaps of 4 pixels separate the buttons. At a width of 400 each is (376 - 12) / 4 =
        // 91 wide and the last one ends at 388, the right margin.
        const auto buttonWidth = juce::jmax (0, (areaWidth - 12) / 4);
        auto x = 12;
        for (auto* button : { &reverseButton, &chokeButton, &loadButton, &clearButton })
        {
            const auto widthLeft = juce::jmax (0, 12 + areaWidth - x);
            button->setBounds (x, buttons.first, juce::jmin (buttonWidth, widthLeft), buttons.second);
            x += buttonWidth + 4;
        }
    }
}
