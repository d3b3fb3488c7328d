#include "OV1AudioProcessorEditor.h"

namespace
{
    const juce::Colour captionColour (0xff8fa8c4);
}

OV1AudioProcessorEditor::OV1AudioProcessorEditor (OV1AudioProcessor& owner)
    : juce::AudioProcessorEditor (owner),
      audioProcessor (owner),
      visualizer (owner.synth),
      keyboard (owner.keyboardState, juce::MidiKeyboardComponent::horizontalKeyboard)
{
    revealFolder = [] (const juce::File& folder)
    {
        juce::ChildProcess opener;
        opener.start (juce::StringArray { "xdg-open", folder.getFullPathName() }, 0);
    };
    showMessageBox = [] (const juce::MessageBoxOptions& options, std::function<void (int)> onResult)
    {
        juce::AlertWindow::showAsync (options, std::move (onResult));
    };
    askForPresetName = [this] (const juce::String& initialName, std::function<void (const juce::String&)> onSave)
    {
        saveWindow = std::make_unique<juce::AlertWindow> ("Save Preset", "Enter a name for the new preset:", juce::MessageBoxIconType::NoIcon);
        saveWindow->addTextEditor ("name", initialName, "Preset name:");
        saveWindow->addButton ("Save", 1, juce::KeyPress (juce::KeyPress::returnKey));
        saveWindow->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
        // The window belongs to the editor: closing the editor closes it, and
        // the callback, which needs the editor, never runs after that.
        saveWindow->enterModalState (true, juce::ModalCallbackFunction::create (
            [safeThis = juce::Component::SafePointer<OV1AudioProcessorEditor> (this), onSave] (int result)
            {
                if (safeThis == nullptr || safeThis->saveWindow == nullptr)
                    return;
                const auto typed = safeThis->saveWindow->getTextEditorContents ("name");
                safeThis->saveWindow->setVisible (false);
                if (result == 1)
                    onSave (typed);
            }), false);
    };

    setLookAndFeel (&lookAndFeel);

    titleLabel.setText ("OV - 1", juce::dontSendNotification);
    titleLabel.setFont (juce::Font (28.0f, juce::Font::bold));
    titleLabel.setColour (juce::Label::textColourId, juce::Colour (0xffe6f0ff));
    titleLabel.setJustificationType (juce::Justification::centredLeft);
    addAndMakeVisible (titleLabel);

    subtitleLabel.setText ("Velour Pad Synthesizer", juce::dontSendNotification);
    subtitleLabel.setFont (juce::Font (12.0f, juce::Font::italic));
    subtitleLabel.setColour (juce::Label::textColourId, captionColour);
    subtitleLabel.setJustificationType (juce::Justification::centredLeft);
    addAndMakeVisible (subtitleLabel);

    addAndMakeVisible (presetBox);
    presetBox.setTextWhenNothingSelected ("Select preset...");
    presetBox.onChange = [this]
    {
        const auto text = presetBox.getText();
        auto& manager = audioProcessor.presetManager;
        if (text.isNotEmpty() && text != manager.currentPresetName)
            manager.selectPresetByName (text);
    };

    prevButton.onClick = [this] { audioProcessor.presetManager.selectPreviousPreset(); };
    nextButton.onClick = [this] { audioProcessor.presetManager.selectNextPreset(); };
    saveButton.onClick = [this] { showSavePresetDialog(); };
    deleteButton.onClick = [this] { showDeletePresetDialog(); };
    folderButton.onClick = [this]
    {
        const auto folder = audioProcessor.presetManager.getUserPresetsFolder();
        if (folder.createDirectory().wasOk())
            revealFolder (folder);
    };
    for (auto* button : { &prevButton, &nextButton, &saveButton, &deleteButton, &folderButton })
        addAndMakeVisible (button);

    addAndMakeVisible (characterBox);
    characterBox.addItemList ({ "Warm Pad", "Bright Pad", "Strings", "Choir", "Glass", "Air" }, 1);
    characterAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment> (owner.apvts, "character", characterBox);

    for (const auto& [label, text] : { std::pair<juce::Label*, const char*> { &characterLabel, "CHARACTER" }, { &octaveLabel, "OCTAVE" } })
    {
        label->setText (text, juce::dontSendNotification);
        label->setFont (juce::Font (10.5f, juce::Font::bold));
        label->setColour (juce::Label::textColourId, captionColour);
        label->setJustificationType (juce::Justification::centredLeft);
        addAndMakeVisible (label);
    }

    addAndMakeVisible (octaveSlider);
    octaveSlider.setSliderStyle (juce::Slider::IncDecButtons);
    octaveSlider.setTextBoxStyle (juce::Slider::TextBoxLeft, false, 60, 22);
    styleTextBox (octaveSlider);
    octaveAttachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (owner.apvts, "octave", octaveSlider);

    addAndMakeVisible (visualizer);

    configureKnob (textureKnob, "texture", "TEXTURE");
    configureKnob (warmthKnob, "warmth", "WARMTH");
    configureKnob (brightnessKnob, "brightness", "BRIGHTNESS");
    configureKnob (driveKnob, "drive", "DRIVE");
    configureKnob (attackKnob, "attack", "ATTACK");
    configureKnob (releaseKnob, "release", "RELEASE");
    configureKnob (movementKnob, "movement", "MOVEMENT");
    configureKnob (lfoRateKnob, "lforate", "LFO RATE");
    configureKnob (lushnessKnob, "lushness", "LUSHNESS");
    configureKnob (delayKnob, "delay", "DELAY");
    configureKnob (spaceKnob, "space", "SPACE");
    configureKnob (widthKnob, "width", "WIDTH");
    configureKnob (volumeKnob, "volume", "VOLUME");

    addAndMakeVisible (keyboard);
    keyboard.setLowestVisibleKey (36);
    keyboard.setKeyWidth (16.0f);

    audioProcessor.presetManager.addChangeListener (this);
    rebuildPresetCombo();

    setResizable (false, false);
    setSize (1100, 760);
}

OV1AudioProcessorEditor::~OV1AudioProcessorEditor()
{
    saveWindow.reset();
    audioProcessor.presetManager.removeChangeListener (this);
    setLookAndFeel (nullptr);
}

void OV1AudioProcessorEditor::styleTextBox (juce::Slider& slider)
{
    slider.setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
    slider.setColour (juce::Slider::textBoxBackgroundColourId, juce::Colour (0xff10171f));
    slider.setColour (juce::Slider::textBoxTextColourId, juce::Colour (0xffd2dbe6));
}

void OV1AudioProcessorEditor::configureKnob (Knob& knob, const juce::String& parameterID, const juce::String& labelText)
{
    knob.slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    knob.slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 70, 18);
    styleTextBox (knob.slider);
    addAndMakeVisible (knob.slider);

    knob.label.setText (labelText, juce::dontSendNotification);
    knob.label.setFont (juce::Font (11.0f, juce::Font::bold));
    knob.label.setColour (juce::Label::textColourId, captionColour);
    knob.label.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (knob.label);

    knob.attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (audioProcessor.apvts, parameterID, knob.slider);
}

void OV1AudioProcessorEditor::changeListenerCallback (juce::ChangeBroadcaster*)
{
    rebuildPresetCombo();
}

void OV1AudioProcessorEditor::rebuildPresetCombo()
{
    const auto& manager = audioProcessor.presetManager;
    presetBox.clear (juce::dontSendNotification);

    int nextId = 1;
    if (! manager.factoryPresets.empty())
    {
        presetBox.addSectionHeading ("FACTORY");
        for (const auto& preset : manager.factoryPresets)
            presetBox.addItem (preset.name, nextId++);
    }
    if (! manager.userPresets.empty())
    {
        presetBox.addSectionHeading ("USER");
        for (const auto& preset : manager.userPresets)
            presetBox.addItem (preset.name, nextId++);
    }

    for (int index = 0; index < presetBox.getNumItems(); ++index)
        if (presetBox.getItemText (index) == manager.currentPresetName)
        {
            presetBox.setSelectedId (presetBox.getItemId (index), juce::dontSendNotification);
            break;
        }
}

void OV1AudioProcessorEditor::showSavePresetDialog()
{
    askForPresetName (audioProcessor.presetManager.currentPresetName,
                      [safeThis = juce::Component::SafePointer<OV1AudioProcessorEditor> (this)] (const juce::String& typed)
                      {
                          if (safeThis != nullptr)
                              safeThis->saveTypedName (typed);
                      });
}

void OV1AudioProcessorEditor::saveTypedName (const juce::String& typedName)
{
    // An empty name saves nothing; a failed write leaves list and selection as they were.
    if (typedName.trim().isNotEmpty())
        audioProcessor.presetManager.saveUserPreset (typedName);
}

void OV1AudioProcessorEditor::showDeletePresetDialog()
{
    auto& manager = audioProcessor.presetManager;
    if (manager.currentIsFactory)
    {
        showMessageBox (juce::MessageBoxOptions().withIconType (juce::MessageBoxIconType::WarningIcon)
                                                 .withTitle ("Cannot delete factory preset")
                                                 .withMessage ("Factory presets cannot be deleted. Save your changes as a new user preset instead.")
                                                 .withButton ("OK"),
                        nullptr);
        return;
    }

    const auto name = manager.currentPresetName;
    if (name.isEmpty())
        return;

    showMessageBox (juce::MessageBoxOptions().withIconType (juce::MessageBoxIconType::QuestionIcon)
                                             .withTitle ("Delete Preset")
                                             .withMessage ("Delete user preset \"" + name + "\"?")
                                             .withButton ("Delete")
                                             .withButton ("Cancel")
                                             .withAssociatedComponent (this),
                    [safeThis = juce::Component::SafePointer<OV1AudioProcessorEditor> (this), name] (int result)
                    {
                        if (safeThis != nullptr && result == 1)
                            safeThis->deleteConfirmed (name);
                    });
}

void OV1AudioProcessorEditor::deleteConfirmed (const juce::String& name)
{
    audioProcessor.presetManager.deleteUserPreset (name);
}

void OV1AudioProcessorEditor::resized()
{
    const auto width = getWidth();
    const auto height = getHeight();
    auto header = getLocalBounds().removeFromTop (std::min (height, 70));

    auto titleArea = header.removeFromLeft (260).reduced (24, 8);
    titleLabel.setBounds (titleArea.removeFromTop (38));
    subtitleLabel.setBounds (titleArea);

    auto row = header.reduced (12, 16);
    folderButton.setBounds (row.removeFromRight (70));
    row.removeFromRight (6);
    deleteButton.setBounds (row.removeFromRight (70));
    row.removeFromRight (6);
    saveButton.setBounds (row.removeFromRight (70));
    row.removeFromRight (10);
    nextButton.setBounds (row.removeFromRight (28));
    row.removeFromRight (3);
    prevButton.setBounds (row.removeFromRight (28));
    row.removeFromRight (8);
    presetBox.setBounds (row);

    visualizer.setBounds (20, 84, std::max (0, width - 40), 248);

    const auto columnWidth = std::max (0, width - 72) / 6;
    const auto placeRow = [columnWidth] (std::initializer_list<Knob*> knobs, int captionY)
    {
        int column = 0;
        for (auto* knob : knobs)
        {
            const auto x = 36 + column++ * columnWidth;
            knob->label.setBounds (x, captionY, columnWidth, 18);
            knob->slider.setBounds (x + 4, captionY + 22, std::max (0, columnWidth - 8), 60);
        }
    };
    placeRow ({ &textureKnob, &warmthKnob, &brightnessKnob, &driveKnob, &attackKnob, &releaseKnob }, 366);
    placeRow ({ &movementKnob, &lfoRateKnob, &lushnessKnob, &delayKnob, &spaceKnob, &widthKnob }, 504);

    characterLabel.setBounds (32, 630, 200, 16);
    characterBox.setBounds (32, 650, 200, 12);
    octaveLabel.setBounds (32 + 200 + 16, 630, 170, 16);
    octaveSlider.setBounds (32 + 200 + 16, 650, 170, 12);

    const auto volumeX = 32 + std::max (0, width - 64) - 180;
    volumeKnob.label.setBounds (volumeX, 630, 180, 16);
    volumeKnob.slider.setBounds (volumeX, 652, 180, 8);
    volumeKnob.slider.setSliderStyle (juce::Slider::LinearHorizontal);
    volumeKnob.slider.setTextBoxStyle (juce::Slider::TextBoxRight, false, 56, 18);

    keyboard.setBounds (20, 684, std::max (0, width - 40), std::max (40, height - 696));
}

void OV1AudioProcessorEditor::paint (juce::Graphics& g)
{
    const auto width = (float) getWidth(), height = (float) getHeight();
    g.setGradientFill ({ juce::Colour (0xff141a23), width / 2, 0, juce::Colour (0xff060a10), width / 2, height, false });
    g.fillAll();

    g.setColour (juce::Colour (0xff0c1118));
    g.fillRect (0.0f, 0.0f, width, std::min (height, 70.0f));
    if (getWidth() > 0)
    {
        g.setColour (juce::Colour (0xff2a3f5c));
        g.fillRect (0, 70, getWidth(), 1);
        g.setColour (juce::Colour (0x554d9eff));
        g.fillRect (0, 71, getWidth(), 1);
    }

    g.setGradientFill ({ juce::Colour (0xff4d9eff), 24, 60, juce::Colour (0x004d9eff), 280, 60, false });
    g.fillRect (24.0f, 58.0f, 260.0f, 1.5f);

    const std::tuple<float, float, const char*> panels[] { { 344.0f, 130.0f, "TONE" }, { 482.0f, 130.0f, "MOTION  &  SPACE" },
                                                           { 620.0f, 56.0f, "PERFORMANCE" } };
    for (const auto& [y, panelHeight, title] : panels)
    {
        const juce::Rectangle<float> panel (20.0f, y, std::max (0.0f, width - 40.0f), panelHeight);
        g.setColour (juce::Colour (0xff10161f));
        g.fillRoundedRectangle (panel, 8.0f);
        g.setColour (juce::Colour (0xff2a3340));
        g.drawRoundedRectangle (panel, 8.0f, 1.0f);
        g.setColour (captionColour);
        g.setFont (juce::Font (10.0f, juce::Font::bold));
        g.drawText (title, juce::Rectangle<float> (32.0f, y + 4.0f, 200.0f, 14.0f), juce::Justification::topLeft, true);
    }
}
