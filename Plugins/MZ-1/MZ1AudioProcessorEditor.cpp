#include "MZ1AudioProcessorEditor.h"

namespace
{
    const juce::Colour captionColour (0xff8fa8c4);

    /** Starts the desktop's file manager on the folder, with an argument list (no shell). */
    void revealFolder (const juce::File& folder)
    {
        juce::ChildProcess opener;
        opener.start (juce::StringArray { "xdg-open", folder.getFullPathName() }, 0);
    }
}

MZ1AudioProcessorEditor::MZ1AudioProcessorEditor (MZ1AudioProcessor& owner)
    : juce::AudioProcessorEditor (owner),
      processor (owner),
      visualizer (owner.reverb)
{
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

    auto& presets = processor.presetManager;
    addAndMakeVisible (presetCombo);
    presetCombo.setTextWhenNothingSelected ("Select preset...");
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
    folderButton.onClick = [&presets] { revealFolder (presets.getUserPresetsFolder()); };

    addAndMakeVisible (characterCombo);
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
    rebuildPresetCombo();

    setResizable (false, false);
    setSize (editorWidth, editorHeight);
}

MZ1AudioProcessorEditor::~MZ1AudioProcessorEditor()
{
    processor.presetManager.removeChangeListener (this);
    setLookAndFeel (nullptr);
}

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

    knob.attachment.reset();
    if (processor.apvts.getParameter (parameterID) != nullptr)
        knob.attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (processor.apvts, parameterID, knob.slider);
}

void MZ1AudioProcessorEditor::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff141a23), w / 2.0f, 0.0f, juce::Colour (0xff060a10), w / 2.0f, h, false));
    g.fillAll();

    g.setColour (juce::Colour (0xff0c1118));
    g.fillRect (0.0f, 0.0f, w, juce::jmin (h, 70.0f));
    g.setColour (juce::Colour (0xff2a3f5c));
    g.fillRect (0.0f, 70.0f, w, 1.0f);
    g.setColour (juce::Colour (0x554d9eff));
    g.fillRect (0.0f, 71.0f, w, 1.0f);

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff4d9eff), 24.0f, 60.0f, juce::Colour (0x004d9eff), 220.0f, 60.0f, false));
    g.fillRect (24.0f, 58.0f, 200.0f, 1.5f);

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
    auto header = getLocalBounds().removeFromTop (70);

    auto titleArea = header.removeFromLeft (220).reduced (24, 8);
    titleLabel.setBounds (titleArea.removeFromTop (38));
    subtitleLabel.setBounds (titleArea);

    auto row = header.reduced (12, 16);
    const auto takeRight = [&row] (int wanted) { return row.removeFromRight (juce::jmin (wanted, row.getWidth())); };
    folderButton.setBounds (takeRight (70));
    takeRight (6);
    deleteButton.setBounds (takeRight (70));
    takeRight (6);
    saveButton.setBounds (takeRight (70));
    takeRight (10);
    nextButton.setBounds (takeRight (28));
    takeRight (3);
    prevButton.setBounds (takeRight (28));
    takeRight (8);
    presetCombo.setBounds (row);

    visualizer.setBounds (20, 84, juce::jmax (0, w - 40), 286);

    Knob* bigKnobs[] { &sizeKnob, &decayKnob, &dampingKnob, &predelayKnob, &modulationKnob, &mixKnob };
    juce::Rectangle<int> panel (30, 390, juce::jmax (0, w - 60), 130);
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
    const auto smallColumn = strip.getWidth() / 4;
    for (auto* knob : { &diffusionKnob, &widthKnob, &lowCutKnob, &highCutKnob })
    {
        auto cell = strip.removeFromLeft (juce::jmin (smallColumn, strip.getWidth()));
        const auto captionWidth = juce::jmin (60, cell.getWidth());
        knob->label.setBounds (cell.getX() + (captionWidth - 60) / 2, 562, 60, 16);
        knob->slider.setBounds (cell.withTrimmedLeft (captionWidth).reduced (2));
        knob->slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        knob->slider.setTextBoxStyle (juce::Slider::TextBoxRight, false, 60, 18);
    }
}

void MZ1AudioProcessorEditor::changeListenerCallback (juce::ChangeBroadcaster*)
{
    rebuildPresetCombo();
}

void MZ1AudioProcessorEditor::rebuildPresetCombo()
{
    const auto& presets = processor.presetManager;
    presetCombo.clear (juce::dontSendNotification);

    int nextId = 1;
    if (! presets.factoryPresets.empty())
    {
        presetCombo.addSectionHeading ("FACTORY");
        for (const auto& preset : presets.factoryPresets)
            presetCombo.addItem (preset.name, nextId++);
    }
    if (! presets.userPresets.empty())
    {
        presetCombo.addSectionHeading ("USER");
        for (const auto& preset : presets.userPresets)
            presetCombo.addItem (preset.name, nextId++);
    }

    for (int id = 1; id < nextId; ++id)
        if (presetCombo.getItemText (presetCombo.indexOfItemId (id)) == presets.currentPresetName)
        {
            presetCombo.setSelectedId (id, juce::dontSendNotification);
            return;
        }
}

void MZ1AudioProcessorEditor::showSavePresetDialog()
{
    auto* window = new juce::AlertWindow ("Save Preset", "Enter a name for the new preset:", juce::MessageBoxIconType::NoIcon);
    window->addTextEditor ("name", processor.presetManager.currentPresetName, "Preset name:");
    window->addButton ("Save", 1, juce::KeyPress (juce::KeyPress::returnKey));
    window->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    // The dialog may outlive the editor: its answer then changes nothing.
    juce::Component::SafePointer<MZ1AudioProcessorEditor> editor (this);
    window->enterModalState (true, juce::ModalCallbackFunction::create ([editor, window] (int result)
    {
        std::unique_ptr<juce::AlertWindow> owned (window);
        if (result != 1 || editor == nullptr)
            return;
        const auto name = window->getTextEditorContents ("name").trim();
        if (name.isNotEmpty())
            editor->processor.presetManager.saveUserPreset (name);
    }), false);
}

void MZ1AudioProcessorEditor::showDeletePresetDialog()
{
    auto& presets = processor.presetManager;
    if (presets.currentIsFactory)
    {
        juce::AlertWindow::showAsync (juce::MessageBoxOptions()
                                          .withIconType (juce::MessageBoxIconType::WarningIcon)
                                          .withTitle ("Cannot delete factory preset")
                                          .withMessage ("Factory presets cannot be deleted. Save your changes as a new user preset instead.")
                                          .withButton ("OK"),
                                      nullptr);
        return;
    }

    const auto name = presets.currentPresetName;
    if (name.isEmpty())
        return;

    juce::Component::SafePointer<MZ1AudioProcessorEditor> editor (this);
    juce::AlertWindow::showAsync (juce::MessageBoxOptions()
                                      .withIconType (juce::MessageBoxIconType::QuestionIcon)
                                      .withTitle ("Delete Preset")
                                      .withMessage ("Delete user preset \"" + name + "\"?")
                                      .withButton ("Delete")
                                      .withButton ("Cancel")
                                      .withAssociatedComponent (this),
                                  [editor, name] (int result)
                                  {
                                      if (result == 1 && editor != nullptr)
                                          editor->processor.presetManager.deleteUserPreset (name);
                                  });
}
