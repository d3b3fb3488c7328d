/*
 * Builds and lays out the MZ-1 window and ties its controls to the processor. Knobs and the
 * character box talk to the parameters through APVTS attachments, which carry changes both ways,
 * while the preset buttons call the preset manager. Its change messages come back through
 * changeListenerCallback and refill the preset box. PresetRow supplies the header layout, the list
 * filling and the dialogs. Positions are fixed in height and stretch in width, and the numbers in
 * paint and resized must agree.
 */
#include "MZ1AudioProcessorEditor.h"

#include "XmlPresets/PresetRow.h"

namespace
{
    const juce::Colour captionColour (0xff8fa8c4);
}

MZ1AudioProcessorEditor::MZ1AudioProcessorEditor (MZ1AudioProcessor& owner)
    : juce::AudioProcessorEditor (owner),
      processor (owner),
      visualizer (owner.reverb)
{
    // The look and feel is a member declared ahead of the child components, so it is destroyed
    // after them.
    setLookAndFeel (&darkLookAndFeel);

    titleLabel.setText ("MZ - 1", juce::dontSendNotification);
    titleLabel.setFont (juce::Font (28.0f, juce::Font::bold));
    titleLabel.setColour (juce::Label::textColourId, juce::Colour (0xffe6f0ff));
    titleLabel.setJustificationType (juce::Justification::centredLeft);
    addAndMakeVisible (titleLabel);

    subtitleLabel.setText ("Velour Reverb", juce::dontSendNotification);
    subtitleLabel.setFont (juce::Font (12.0f, juce::Font::italic));
    subtitleLabel.setColour (juce::Label::textColourId, captionColour);
    subtitleLabel.setJustificationType (juce::Justification::centredLeft);
    addAndMakeVisible (subtitleLabel);

    // This is a reference to a member of the processor, so the lambdas that capture it stay valid
    // after the constructor returns.
    auto& presets = processor.presetManager;
    addAndMakeVisible (presetCombo);
    presetCombo.setTextWhenNothingSelected ("Select preset...");
    // Selection goes by the visible name, so item IDs in the box need not match positions in the
    // preset list.
    presetCombo.onChange = [this, &presets] { presets.selectPresetByName (presetCombo.getText()); };

    addAndMakeVisible (prevButton);
    prevButton.onClick = [&presets] { presets.selectPreviousPreset(); };
    addAndMakeVisible (nextButton);
    nextButton.onClick = [&presets] { presets.selectNextPreset(); };
    addAndMakeVisible (saveButton);
    saveButton.onClick = [this] { showSavePresetDialog(); };
    addAndMakeVisible (deleteButton);
    deleteButton.onClick = [this] { showDeletePresetDialog(); };
    addAndMakeVisible (folderButton);
    folderButton.onClick = [&presets] { PresetRow::revealFolder (presets.getUserPresetsFolder()); };

    addAndMakeVisible (characterCombo);
    // Must hold the same names in the same order as the parameter's choices, because the
    // attachment maps by position. IDs start at 1, as JUCE keeps 0 for "nothing selected". The
    // items go in before the attachment is made, since that selects the current one at once.
    characterCombo.addItemList ({ "Hall", "Plate", "Room", "Chamber", "Cathedral", "Spring" }, 1);
    if (processor.apvts.getParameter ("character") != nullptr)
        characterAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment> (processor.apvts, "character", characterCombo);
    characterLabel.setText ("Character", juce::dontSendNotification);
    characterLabel.setFont (juce::Font (11.5f, juce::Font::bold));
    characterLabel.setColour (juce::Label::textColourId, captionColour);
    characterLabel.setJustificationType (juce::Justification::centredLeft);
    addAndMakeVisible (characterLabel);
    addAndMakeVisible (visualizer);

    configureKnob (sizeKnob, "size", "SIZE");
    configureKnob (decayKnob, "decay", "DECAY");
    configureKnob (dampingKnob, "damping", "DAMPING");
    configureKnob (predelayKnob, "predelay", "PRE-DELAY");
    configureKnob (modulationKnob, "modulation", "MODULATION");
    configureKnob (mixKnob, "mix", "MIX");
    configureKnob (diffusionKnob, "diffusion", "DIFFUSION");
    configureKnob (widthKnob, "width", "WIDTH");
    configureKnob (lowCutKnob, "lowcut", "LOW CUT");
    configureKnob (highCutKnob, "highcut", "HIGH CUT");

    presets.addChangeListener (this);
    presets.rescanUserPresets();   // on the message thread, where the list is shown
    // Fills the box directly, so the list is there from the start without waiting for a change
    // message.
    rebuildPresetCombo();

    setResizable (false, false);
    // setSize calls resized, so it follows the set-up of the children.
    setSize (editorWidth, editorHeight);
}

MZ1AudioProcessorEditor::~MZ1AudioProcessorEditor()
{
    // The processor outlives its editor; without this the preset manager would go on calling a
    // destroyed listener.
    processor.presetManager.removeChangeListener (this);
    // Detaches the look and feel before that member is destroyed.
    setLookAndFeel (nullptr);
}

// Styles one knob with its caption and binds it to a parameter. The text box sits below the dial
// here; resized moves it to the right for the four small knobs.
void MZ1AudioProcessorEditor::configureKnob (Knob& knob, const juce::String& parameterID, const juce::String& labelText)
{
    knob.slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    knob.slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 70, 18);
    knob.slider.setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
    knob.slider.setColour (juce::Slider::textBoxBackgroundColourId, juce::Colour (0xff10171f));
    knob.slider.setColour (juce::Slider::textBoxTextColourId, juce::Colour (0xffd2dbe6));
    addAndMakeVisible (knob.slider);

    knob.label.setText (labelText, juce::dontSendNotification);
    knob.label.setFont (juce::Font (11.0f, juce::Font::bold));
    knob.label.setColour (juce::Label::textColourId, captionColour);
    knob.label.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (knob.label);

    // Any earlier attachment goes first, so two never drive one slider. An ID that apvts does not
    // know leaves the knob unbound.
    knob.attachment.reset();
    if (processor.apvts.getParameter (parameterID) != nullptr)
        knob.attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (processor.apvts, parameterID, knob.slider);
}

void MZ1AudioProcessorEditor::paint (juce::Graphics& g)
{
    PresetRow::paintBackgroundAndHeader (g, getWidth(), getHeight(), 220);
    const auto w = (float) getWidth();

    // The knob panel runs from y 380 to 530 and the strip from 540 to 600, which leaves 20 pixels
    // below in the 620-pixel window. The knob and strip rectangles in resized lie inside these.
    for (const auto& panel : { juce::Rectangle<float> (20.0f, 380.0f, juce::jmax (0.0f, w - 40.0f), 150.0f),
                               juce::Rectangle<float> (20.0f, 540.0f, juce::jmax (0.0f, w - 40.0f), 60.0f) })
    {
        g.setColour (juce::Colour (0xff10161f));
        g.fillRoundedRectangle (panel, 8.0f);
        g.setColour (juce::Colour (0xff2a3340));
        g.drawRoundedRectangle (panel, 8.0f, 1.0f);
    }
}

void MZ1AudioProcessorEditor::resized()
{
    const auto w = getWidth();
    PresetRow::layOutHeader ({ titleLabel, subtitleLabel, presetCombo, prevButton, nextButton, saveButton, deleteButton, folderButton },
                             getLocalBounds(), 220);

    // Ends at y 370, ten pixels above the knob panel drawn in paint.
    visualizer.setBounds (20, 84, juce::jmax (0, w - 40), 286);

    Knob* bigKnobs[] { &sizeKnob, &decayKnob, &dampingKnob, &predelayKnob, &modulationKnob, &mixKnob };
    juce::Rectangle<int> panel (30, 390, juce::jmax (0, w - 60), 130);
    // Whole pixels: at width 1000, 940 / 6 gives 156, and the 4 left over stay empty at the right.
    const auto column = juce::jmax (0, w - 60) / 6;
    for (auto* knob : bigKnobs)
    {
        auto cell = panel.removeFromLeft (juce::jmin (column, panel.getWidth()));
        knob->label.setBounds (cell.removeFromTop (18));
        knob->slider.setBounds (cell.reduced (4));
    }

    juce::Rectangle<int> strip (32, 550, juce::jmax (0, w - 64), 40);
    auto section = strip.removeFromLeft (juce::jmin (200, strip.getWidth()));
    characterLabel.setBounds (section.removeFromLeft (juce::jmin (75, section.getWidth())).withSizeKeepingCentre (75, 20));
    characterCombo.setBounds (section.reduced (4, 6));
    strip.removeFromLeft (juce::jmin (8, strip.getWidth()));
    // At width 1000 the strip is 936 wide; less 200 for the character section and a gap of 8, 728
    // remain, or 182 for each small knob.
    const auto smallColumn = strip.getWidth() / 4;
    for (auto* knob : { &diffusionKnob, &widthKnob, &lowCutKnob, &highCutKnob })
    {
        auto cell = strip.removeFromLeft (juce::jmin (smallColumn, strip.getWidth()));
        const auto captionWidth = juce::jmin (60, cell.getWidth());
        // The caption keeps its width of 60 and is centred on the space it has, spilling over
        // evenly when the cell is narrower. 562 centres its 16 pixels in the 40-pixel strip.
        knob->label.setBounds (cell.getX() + (captionWidth - 60) / 2, 562, 60, 16);
        knob->slider.setBounds (cell.withTrimmedLeft (captionWidth).reduced (2));
        knob->slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        // The slider is only 36 pixels high here, so the value goes beside the dial instead of
        // below it as configureKnob set it.
        knob->slider.setTextBoxStyle (juce::Slider::TextBoxRight, false, 60, 18);
    }
}

void MZ1AudioProcessorEditor::changeListenerCallback (juce::ChangeBroadcaster*)
{
    rebuildPresetCombo();
}

void MZ1AudioProcessorEditor::rebuildPresetCombo()
{
    PresetRow::fillPresetCombo (presetCombo, processor.presetManager);
}

void MZ1AudioProcessorEditor::showSavePresetDialog()
{
    PresetRow::showSaveDialog (*this, processor.presetManager);
}

void MZ1AudioProcessorEditor::showDeletePresetDialog()
{
    PresetRow::showDeleteDialog (*this, processor.presetManager);
}
