/*
 * Builds the plug-in's window: a header with the preset controls, the delay display, and two rows
 * of knobs bound to the processor's parameters. Attachments carry values both ways between the
 * controls and apvts. The preset buttons call the preset manager, which answers through
 * presetListChanged() and currentPresetChanged(); these update the combo box without notification,
 * so its onChange does not load a preset in return. The constructor's order matters: attachments
 * before the text functions, the listener before the preset scan, and setSize() last.
 */
#include "EK1AudioProcessorEditor.h"

#include "SyncDivisions.h"
#include "ValueTexts.h"

namespace
{
    /** Takes up to the wanted width from the left of a row, never below 0. */
    juce::Rectangle<int> take (juce::Rectangle<int>& row, int wanted)
    {
        return row.removeFromLeft (juce::jmin (wanted, row.getWidth()));
    }

    // Limited like take(): once a row is used up, the remaining controls get zero width. In a row
    // 60 wide, taking 28, skipping 4 and asking for 280 yields 28, and whatever follows gets
    // nothing.
    void skip (juce::Rectangle<int>& row, int gap)
    {
        row.removeFromLeft (juce::jmin (gap, row.getWidth()));
    }
}

EK1AudioProcessorEditor::EK1AudioProcessorEditor (EK1AudioProcessor& owner)
    : juce::AudioProcessorEditor (owner),
      audioProcessor (owner)
{
    setLookAndFeel (&lookAndFeel);

    titleLabel.setText ("EK-1", juce::dontSendNotification);
    titleLabel.setFont (juce::Font (36.0f, juce::Font::bold));
    titleLabel.setColour (juce::Label::textColourId, juce::Colour (0xffe8f0ff));
    titleLabel.setJustificationType (juce::Justification::centredLeft);
    addAndMakeVisible (titleLabel);

    subtitleLabel.setText ("Velour Stereo Delay", juce::dontSendNotification);
    subtitleLabel.setFont (juce::Font (12.0f, juce::Font::italic));
    subtitleLabel.setColour (juce::Label::textColourId, juce::Colour (0xff7fa6cf));
    subtitleLabel.setJustificationType (juce::Justification::centredLeft);
    addAndMakeVisible (subtitleLabel);

    // The button callbacks hold this reference. The manager belongs to the processor, which
    // outlives its editor.
    auto& presets = *audioProcessor.presetManager;
    addAndMakeVisible (presetCombo);
    presetCombo.setTextWhenNothingSelected (juce::String::fromUTF8 ("\xe2\x80\x94 Select Preset \xe2\x80\x94"));
    // Item IDs are list positions plus one, as set in presetListChanged(); ID 0 means that no item
    // is selected.
    presetCombo.onChange = [this, &presets] { presets.loadByItemId (presetCombo.getSelectedId()); };

    for (auto* button : { &prevButton, &nextButton, &saveButton, &saveAsButton, &deleteButton })
    {
        button->setColour (juce::TextButton::buttonColourId, juce::Colour (0xff1c2438));
        addAndMakeVisible (button);
    }
    prevButton.onClick = [&presets] { presets.loadPrevious(); };
    nextButton.onClick = [&presets] { presets.loadNext(); };
    saveButton.onClick = [this, &presets]
    {
        // A failed save leads to the name dialog just when the current name is empty or the init
        // preset's, that is, when there is no name of the user's own to save under.
        if (! presets.saveCurrent())
        {
            const auto name = presets.getCurrentPresetName();
            if (name.isEmpty() || name == PresetManager::initPresetName)
                showSaveAsDialog();
        }
    };
    saveAsButton.onClick = [this] { showSaveAsDialog(); };
    deleteButton.onClick = [this] { confirmAndDelete(); };

    visualizer = std::make_unique<DelayVisualizer> (audioProcessor.getDisplayState());
    addAndMakeVisible (*visualizer);

    struct KnobBinding { LabeledKnob* knob; const char* parameterId; };
    // One table drives the three loops below: styling, showing and attaching. A new knob needs an
    // entry here and a place in resized().
    const KnobBinding bindings[] {
        { &inputKnob, "inGain" }, { &outputKnob, "outGain" }, { &timeLKnob, "timeL" }, { &timeRKnob, "timeR" },
        { &feedbackKnob, "feedback" }, { &crossfeedKnob, "crossfeed" }, { &mixKnob, "mix" }, { &lowCutKnob, "lowCut" },
        { &highCutKnob, "highCut" }, { &driveKnob, "drive" }, { &modRateKnob, "modRate" }, { &modDepthKnob, "modDepth" },
        { &widthKnob, "width" }, { &duckingKnob, "ducking" },
    };

    for (const auto& binding : bindings)
    {
        auto& slider = binding.knob->slider;
        slider.setColour (juce::Slider::textBoxTextColourId, juce::Colour (0xffd0e0f5));
        slider.setColour (juce::Slider::textBoxBackgroundColourId, juce::Colours::transparentBlack);
        slider.setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
        // Angles run clockwise from the top, so the knob turns from 225 to 495 degrees: a sweep of
        // 270 with the gap centred at the bottom.
        slider.setRotaryParameters (1.25f * juce::MathConstants<float>::pi, 2.75f * juce::MathConstants<float>::pi, true);
        slider.setVelocityBasedMode (true);
        // The final false keeps modifier keys from switching the velocity mode off during a drag.
        slider.setVelocityModeParameters (0.6, 1, 0.05, false);
    }
    for (const auto& binding : bindings)
        addAndMakeVisible (binding.knob);
    for (const auto& binding : bindings)
        sliderAttachments.push_back (std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
            audioProcessor.apvts, binding.parameterId, binding.knob->slider));

    // After the attachments, which install the parameters' own texts.
    for (auto* knob : { &feedbackKnob, &crossfeedKnob, &mixKnob, &driveKnob, &modDepthKnob, &duckingKnob })
    {
        knob->slider.textFromValueFunction = [] (double value) { return ValueTexts::percent (value); };
        // These values are stored as fractions, so typed text needs the matching conversion back.
        // The time and frequency knobs below replace the display alone and keep the parser their
        // attachment installed.
        knob->slider.valueFromTextFunction = [] (const juce::String& text) { return ValueTexts::percentFromText (text); };
        // The attachment has already written the text box once, so it has to be rewritten with the
        // new function.
        knob->slider.updateText();
    }
    for (auto* knob : { &timeLKnob, &timeRKnob })
    {
        knob->slider.textFromValueFunction = [] (double value) { return ValueTexts::milliseconds (value); };
        knob->slider.updateText();
    }
    for (auto* knob : { &lowCutKnob, &highCutKnob, &modRateKnob })
    {
        knob->slider.textFromValueFunction = [] (double value) { return ValueTexts::frequency (value); };
        knob->slider.updateText();
    }

    addAndMakeVisible (linkToggle);
    addAndMakeVisible (syncToggle);
    for (auto* combo : { &divisionLCombo, &divisionRCombo })
    {
        // The items have to be in place before the attachments below, which pick the initial entry
        // by its index. IDs start at 1 because JUCE reserves 0 for no selection.
        combo->addItemList (SyncDivisions::names(), 1);
        addAndMakeVisible (combo);
    }
    for (auto* label : { &divisionLLabel, &divisionRLabel })
    {
        label->setFont (juce::Font (10.0f, juce::Font::bold));
        label->setColour (juce::Label::textColourId, juce::Colour (0xff9bb6d8));
        label->setJustificationType (juce::Justification::centredRight);
        addAndMakeVisible (label);
    }

    linkAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (audioProcessor.apvts, "linkTimes", linkToggle);
    syncAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (audioProcessor.apvts, "sync", syncToggle);
    divisionLAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment> (audioProcessor.apvts, "divisionL", divisionLCombo);
    divisionRAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment> (audioProcessor.apvts, "divisionR", divisionRCombo);

    // Registered before the scan, so that presetListChanged() is there to receive its result.
    presets.addListener (this);
    presets.ensurePresetList();   // writes missing factory files once, then scans (and refills the combo)
    currentPresetChanged (presets.getCurrentPresetName());

    // Triggers resized(), so it comes once the visualizer and the other children exist.
    setSize (editorWidth, editorHeight);
}

EK1AudioProcessorEditor::~EK1AudioProcessorEditor()
{
    // The manager lives on after the window closes and would otherwise call a destroyed listener.
    audioProcessor.presetManager->removeListener (this);
    // The look-and-feel is a member, so the editor has to let go of it before it is destroyed.
    setLookAndFeel (nullptr);
}

void EK1AudioProcessorEditor::paint (juce::Graphics& g)
{
    const auto w = getWidth(), h = getHeight();
    const auto halfWidth = (float) w / 2.0f;

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff1a1f2a), halfWidth, 0.0f, juce::Colour (0xff0a0d12), halfWidth, (float) h, false));
    g.fillAll();

    // A blue tint that fades to fully transparent over the top 80 px.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0x224d9eff), halfWidth, 0.0f, juce::Colour (0x004d9eff), halfWidth, 80.0f, false));
    g.fillRect (0, 0, w, juce::jmin (h, 80));

    // The rule keeps 16 px free on both sides, so a window of 32 px or less has no room for it.
    if (w - 16 > 16)
    {
        g.setColour (juce::Colour (0x224d9eff));
        g.fillRect (16, 72, w - 32, 1);
    }

    g.setColour (juce::Colour (0x554d9eff));
    g.setFont (juce::Font (10.0f, juce::Font::bold));
    g.drawText ("WIREBANK AUDIO  /  TAPE-STYLE STEREO ECHO", juce::Rectangle<int> (20, 10, juce::jmax (0, w - 40), juce::jmax (0, h - 20)),
                juce::Justification::topRight, false);

    g.setColour (juce::Colour (0x66b8d4f0));
    // Both captions have fixed positions, so moving the control rows in resized() means moving
    // them here as well.
    g.drawText ("MAIN", juce::Rectangle<int> (20, 286, 200, 14), juce::Justification::topLeft, false);
    g.drawText ("CHARACTER", juce::Rectangle<int> (20, 416, 200, 14), juce::Justification::topLeft, false);
}

// Places children from the window's size, with widths and heights clamped at 0 so that a very
// small window gives empty bounds, not negative ones. The header takes 72 px at most.
void EK1AudioProcessorEditor::resized()
{
    const auto w = getWidth(), h = getHeight();
    const auto header = juce::jmin (h, 72);

    titleLabel.setBounds (16, 6, juce::jmax (0, juce::jmin (w, 140) - 32), juce::jmax (0, header - 12));
    subtitleLabel.setBounds (20, 50, 220, 18);

    // Starts right of the titles and leaves 20 px at the window's edge. The pieces add up to 564
    // px, so the row shows in full from a window width of 844; below that the rightmost buttons
    // shrink first.
    juce::Rectangle<int> presetRow (260, 26, juce::jmax (0, w - 280), 28);
    prevButton.setBounds (take (presetRow, 28));
    skip (presetRow, 4);
    presetCombo.setBounds (take (presetRow, 280));
    skip (presetRow, 4);
    nextButton.setBounds (take (presetRow, 28));
    skip (presetRow, 12);
    saveButton.setBounds (take (presetRow, 60));
    skip (presetRow, 4);
    saveAsButton.setBounds (take (presetRow, 70));
    skip (presetRow, 4);
    deleteButton.setBounds (take (presetRow, 70));

    // resized() may run before the constructor has made the display. From a height of 262 it has
    // its full 174 px, from y = 80 to 254.
    if (visualizer != nullptr)
        visualizer->setBounds (16, header + 8, juce::jmax (0, w - 32), juce::jmax (0, juce::jmin (h - header, 190) - 16));

    juce::Rectangle<int> controls (20, 304, juce::jmax (0, w - 40), 24);
    linkToggle.setBounds (take (controls, 80));
    skip (controls, 8);
    syncToggle.setBounds (take (controls, 80));
    skip (controls, 20);
    divisionLLabel.setBounds (take (controls, 46));
    divisionLCombo.setBounds (take (controls, 80));
    skip (controls, 12);
    divisionRLabel.setBounds (take (controls, 46));
    divisionRCombo.setBounds (take (controls, 80));

    // Integer division drops a remainder, which layRow gives to the last knob. At a width of 900,
    // 860 / 7 gives 122; six cells take 732 and the seventh gets 128.
    const auto slot = juce::jmax (0, w - 40) / 7;
    const auto layRow = [slot, w] (int y, std::initializer_list<LabeledKnob*> knobs)
    {
        juce::Rectangle<int> row (20, y, juce::jmax (0, w - 40), 102);
        int index = 0;
        for (auto* knob : knobs)
        {
            // Counts on seven knobs to a row: the first six take a slot and the seventh the rest.
            // The bounds then leave 4 px free on either side.
            const auto cell = index++ < 6 ? take (row, slot) : row;
            knob->setBounds (cell.getX() + 4, cell.getY(), juce::jmax (0, cell.getWidth() - 8), cell.getHeight());
        }
    };
    layRow (338, { &inputKnob, &timeLKnob, &timeRKnob, &feedbackKnob, &crossfeedKnob, &mixKnob, &outputKnob });
    layRow (466, { &lowCutKnob, &highCutKnob, &driveKnob, &modRateKnob, &modDepthKnob, &widthKnob, &duckingKnob });
}

// Rebuilds the combo from the manager's list. Clearing also drops the selection, so the current
// name is shown again at the end.
void EK1AudioProcessorEditor::presetListChanged()
{
    presetCombo.clear (juce::dontSendNotification);
    const auto& names = audioProcessor.presetManager->getPresetNames();
    for (int i = 0; i < names.size(); ++i)
        if (names[i].isNotEmpty())
            presetCombo.addItem (names[i], i + 1);
    currentPresetChanged (audioProcessor.presetManager->getCurrentPresetName());
}

void EK1AudioProcessorEditor::currentPresetChanged (const juce::String& name)
{
    const auto& presets = *audioProcessor.presetManager;
    const auto index = presets.getPresetNames().indexOf (name);
    const auto modified = presets.isModified();

    // A changed preset, or one outside the list, is shown as free text: "Dub" becomes "Dub*", and
    // a changed one without a name "*Untitled". As the starred text matches no item, nothing is
    // selected, and picking the same preset from the menu counts as a change and reloads it.
    if (index < 0 || modified)
    {
        const auto text = modified ? (name.isEmpty() ? juce::String ("*Untitled") : name + "*")
                                   : (name.isEmpty() ? juce::String (PresetManager::initPresetName) : name);
        presetCombo.setText (text, juce::dontSendNotification);
    }
    else
    {
        presetCombo.setSelectedId (index + 1, juce::dontSendNotification);
    }
}

void EK1AudioProcessorEditor::showSaveAsDialog()
{
    auto* window = new juce::AlertWindow ("Save Preset", "Enter a name for this preset:", juce::MessageBoxIconType::NoIcon);
    window->addTextEditor ("name", audioProcessor.presetManager->getCurrentPresetName(), "Name:");
    window->addButton ("Save", 1, juce::KeyPress (juce::KeyPress::returnKey));
    window->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    // The window may outlive the editor: the callback checks that it is still there.
    juce::Component::SafePointer<EK1AudioProcessorEditor> editor (this);
    // The first true gives the window keyboard focus; the last hands it to JUCE, which deletes it
    // after the callback has run, so the callback can still read the text field.
    window->enterModalState (true, juce::ModalCallbackFunction::create ([editor, window] (int result)
    {
        if (result != 1 || editor == nullptr)
            return;
        // Names are trimmed, and one that is blank after that closes the dialog without saving.
        const auto name = window->getTextEditorContents ("name").trim();
        if (name.isNotEmpty())
            editor->audioProcessor.presetManager->savePreset (name);
    }), true);
}

void EK1AudioProcessorEditor::confirmAndDelete()
{
    const auto name = audioProcessor.presetManager->getCurrentPresetName();
    // Asks just for a preset that is in the list, matched with exact case; an unnamed or unlisted
    // one has nothing to delete.
    if (name.isEmpty() || ! audioProcessor.presetManager->getPresetNames().contains (name, false))
        return;

    juce::Component::SafePointer<EK1AudioProcessorEditor> editor (this);
    const auto options = juce::MessageBoxOptions()
                             .withIconType (juce::MessageBoxIconType::WarningIcon)
                             .withTitle ("Delete Preset")
                             .withMessage ("Delete preset \"" + name + "\"?")
                             .withButton ("Delete")
                             .withButton ("Cancel")
                             .withAssociatedComponent (this);
    // The name is captured as shown in the question, so changing presets while the box is open
    // does not change which one is deleted. Result 1 is the first button, Delete.
    juce::AlertWindow::showAsync (options, [editor, name] (int result)
    {
        if (result == 1 && editor != nullptr)
            editor->audioProcessor.presetManager->deletePreset (name);
    });
}
