/*
 * Builds the plug-in window and ties its controls to the processor's parameter tree. Knobs, boxes
 * and the bypass button follow their parameters through JUCE attachments, in both directions. The
 * three mode buttons have no attachment: a click goes through setMode to the "mode" parameter, and
 * refreshModeButtons reads the parameter back, after a click and on the timer. The preset row and
 * the response display are given the processor's preset manager and engine directly.
 */
#include "JT1AudioProcessorEditor.h"

#include "JT1AudioProcessor.h"

JT1AudioProcessorEditor::LabelledKnob::LabelledKnob (const juce::String& caption)
{
    addAndMakeVisible (slider);
    addAndMakeVisible (label);
    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 70, 16);
    label.setText (caption, juce::dontSendNotification);
    label.setJustificationType (juce::Justification::centred);
    label.setFont (juce::Font (12.0f, juce::Font::plain));
}

// The caption takes up to 16 pixels from the top and the slider gets the rest; jmin keeps this
// valid for a component shorter than that.
void JT1AudioProcessorEditor::LabelledKnob::resized()
{
    auto area = getLocalBounds();
    label.setBounds (area.removeFromTop (juce::jmin (area.getHeight(), 16)));
    slider.setBounds (area);
}

JT1AudioProcessorEditor::JT1AudioProcessorEditor (JT1AudioProcessor& owner)
    : juce::AudioProcessorEditor (owner),
      processorRef (owner),
      presetBar (owner.presetManager),
      visualizer (owner.engine)
{
    // 22 ms is about 45 repaints a second.
    visualizer.startRepainting (22);
    setLookAndFeel (&lookAndFeel);

    titleLabel.setText ("JT-1", juce::dontSendNotification);
    titleLabel.setFont (juce::Font (28.0f, juce::Font::bold));
    titleLabel.setColour (juce::Label::textColourId, juce::Colour (0xffe8f0ff));
    titleLabel.setJustificationType (juce::Justification::centredLeft);
    subtitleLabel.setText ("Flanger + Phaser", juce::dontSendNotification);
    subtitleLabel.setFont (juce::Font (12.0f, juce::Font::plain));
    subtitleLabel.setColour (juce::Label::textColourId, juce::Colour (0xff7a99c0));
    subtitleLabel.setJustificationType (juce::Justification::centredLeft);
    for (auto* child : std::initializer_list<juce::Component*> { &titleLabel, &subtitleLabel, &presetBar, &visualizer })
        addAndMakeVisible (child);

    // Counts along with the loop, so the order of the buttons must match the choices of "mode": 0
    // flanger, 1 phaser, 2 hybrid.
    int modeIndex = 0;
    for (auto* button : { &flangerButton, &phaserButton, &hybridButton })
    {
        button->setClickingTogglesState (true);
        button->setColour (juce::TextButton::buttonColourId, juce::Colour (0xff1c2438));
        button->setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xff2a52a8));
        // modeIndex is captured by value; a reference would leave all three buttons with the
        // counter's final value, and dangling once the constructor returns.
        button->onClick = [this, modeIndex] { setMode (modeIndex); };
        addAndMakeVisible (button);
        ++modeIndex;
    }
    refreshModeButtons();

    const std::pair<LabelledKnob*, const char*> knobs[] {
        { &rateKnob, "rate" }, { &depthKnob, "depth" }, { &manualKnob, "manual" }, { &feedbackKnob, "feedback" },
        { &widthKnob, "width" }, { &toneKnob, "tone" }, { &mixKnob, "mix" }, { &outputKnob, "gain" },
    };
    for (const auto& [knob, id] : knobs)
    {
        addAndMakeVisible (knob);
        // The attachment takes range, skew and text from the parameter, which is why no slider
        // sets its own range. Its id must exist in createParameterLayout.
        sliderAttachments.push_back (std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (processorRef.apvts, id, knob->slider));
    }

    for (auto* label : { &lfoLabel, &stagesLabel })
    {
        label->setFont (juce::Font (12.0f, juce::Font::plain));
        label->setJustificationType (juce::Justification::centred);
    }
    lfoLabel.setText ("LFO", juce::dontSendNotification);
    stagesLabel.setText ("Stages", juce::dontSendNotification);
    // Item ids start at 1 because 0 means "nothing selected" in a ComboBox. The items have to be
    // in place before the attachments below are made, since these select the current choice at
    // once, and they must be in the same order as the parameter's choices.
    lfoBox.addItemList ({ "Sine", "Triangle", "Drift" }, 1);
    stagesBox.addItemList ({ "4", "6", "8", "12" }, 1);
    for (auto* child : std::initializer_list<juce::Component*> { &lfoLabel, &lfoBox, &stagesLabel, &stagesBox, &bypassButton })
        addAndMakeVisible (child);
    lfoAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment> (processorRef.apvts, "lfoShape", lfoBox);
    stagesAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment> (processorRef.apvts, "stages", stagesBox);
    if (processorRef.apvts.getParameter ("bypass") != nullptr)
        bypassAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (processorRef.apvts, "bypass", bypassButton);

    startTimer (66);
    setResizable (false, false);
    // Comes last because setSize triggers resized(), which lays out the children added above.
    setSize (820, 560);
}

JT1AudioProcessorEditor::~JT1AudioProcessorEditor()
{
    // The look-and-feel is a member and dies before the Component base does, so the base must let
    // go of it first.
    setLookAndFeel (nullptr);
    // Attachments go before the widgets they listen to.
    bypassAttachment.reset();
    stagesAttachment.reset();
    lfoAttachment.reset();
    sliderAttachments.clear();
}

// The gesture calls tell the host that a user edit starts and ends, so that automation can record
// it. The host takes normalised values: with three choices, mode 1 becomes 0.5 and mode 2 becomes
// 1.
void JT1AudioProcessorEditor::setMode (int mode)
{
    auto* parameter = processorRef.apvts.getParameter ("mode");
    if (parameter == nullptr)
        return;

    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (parameter->convertTo0to1 ((float) mode));
    parameter->endChangeGesture();
    // The click has already toggled the button by itself. Clicking the lit button switches it off,
    // and this call lights it again because the mode is unchanged.
    refreshModeButtons();
}

void JT1AudioProcessorEditor::refreshModeButtons()
{
    const auto* mode = processorRef.apvts.getRawParameterValue ("mode");
    if (mode == nullptr)
        return;

    const auto value = (int) mode->load();
    // The three tests exclude each other, so exactly one button is lit. With a notification, the
    // toggle would run onClick and write the mode back to the host.
    flangerButton.setToggleState (value < 1, juce::dontSendNotification);
    phaserButton.setToggleState (value == 1, juce::dontSendNotification);
    hybridButton.setToggleState (value > 1, juce::dontSendNotification);
}

void JT1AudioProcessorEditor::paint (juce::Graphics& g)
{
    const auto width = (float) getWidth(), height = (float) getHeight();
    g.setGradientFill ({ juce::Colour (0xff1a2030), 0.0f, 0.0f, juce::Colour (0xff0d1118), 0.0f, height, false });
    g.fillAll();
    g.setColour (juce::Colour (0x404d9eff));
    g.fillRect (0.0f, 0.0f, width, 1.5f);
    g.setColour (juce::Colour (0xff2a3344));
    // y = 60 is the lower edge of the header in resized(): a margin of 10 plus 50 rows.
    g.drawLine (12.0f, 60.0f, width - 12.0f, 60.0f, 1.0f);

    auto area = getLocalBounds().reduced (10);
    const auto panel = area.removeFromBottom (juce::jmin (250, area.getHeight())).reduced (2).toFloat();
    g.setColour (juce::Colour (0xff141a26));
    g.fillRoundedRectangle (panel, 10.0f);
    g.setColour (juce::Colour (0xff2a3344));
    g.drawRoundedRectangle (panel, 10.0f, 1.0f);
}

// Each removeFrom call cuts a strip off what is left, so the order of the steps is the layout. At
// 820 x 560 the display takes its full 220 rows and the control area below it is 784 x 200.
void JT1AudioProcessorEditor::resized()
{
    auto area = getLocalBounds().reduced (10);

    auto header = area.removeFromTop (50);
    auto titleArea = header.removeFromLeft (220);
    titleLabel.setBounds (titleArea.removeFromTop (32));
    subtitleLabel.setBounds (titleArea);
    header.removeFromLeft (10);
    presetBar.setBounds (header.reduced (0, 6));

    area.removeFromTop (8);
    auto modeRow = area.removeFromTop (34).reduced (4);
    const auto buttonWidth = juce::jmin (modeRow.getWidth() / 4, 110);
    for (auto* button : { &flangerButton, &phaserButton, &hybridButton })
    {
        button->setBounds (modeRow.removeFromLeft (buttonWidth));
        modeRow.removeFromLeft (6);
    }

    area.removeFromTop (6);
    visualizer.setBounds (area.removeFromTop (juce::jmin (area.getHeight(), 220)));
    area.removeFromTop (6);

    auto controls = area.reduced (8);
    auto column = controls.removeFromRight (130);
    const auto placeSelector = [&column] (juce::Label& label, juce::ComboBox& box)
    {
        auto block = column.removeFromTop (44);
        label.setBounds (block.removeFromTop (16));
        box.setBounds (block.reduced (4, 2));
    };
    placeSelector (lfoLabel, lfoBox);
    column.removeFromTop (4);
    placeSelector (stagesLabel, stagesBox);
    column.removeFromTop (6);
    bypassButton.setBounds (column.removeFromTop (28).reduced (4, 2));
    column.removeFromTop (6);
    // Gets what is left of the column: 200 - 44 - 4 - 44 - 6 - 28 - 6 = 68 pixels in height.
    outputKnob.setBounds (column);

    controls.removeFromRight (10);
    // 784 minus the 130 column and a gap of 10 leaves 644, so each of the seven cells is 92 wide.
    const auto cellWidth = controls.getWidth() / 7;
    for (auto* knob : { &rateKnob, &depthKnob, &manualKnob, &feedbackKnob, &widthKnob, &toneKnob, &mixKnob })
        knob->setBounds (controls.removeFromLeft (cellWidth).reduced (2, 4));
}
