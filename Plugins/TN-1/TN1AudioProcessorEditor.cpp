/*
 * Builds the plug-in's window and connects its controls to the processor. Knobs and the character
 * list are tied to parameters by attachments, while the quick buttons write the pitch parameter
 * directly. Preset actions go to the processor's preset manager, and its change messages come back
 * to rebuild the preset list, so the list keeps no state of its own. The dialogs answer later
 * through callbacks that hold a weak reference, since the editor may have closed by then. Painting
 * and layout use the same fixed pixel rows, so a row moved in one must be moved in the other.
 */
#include "TN1AudioProcessorEditor.h"

#include "TN1AudioProcessor.h"

namespace
{
    void styleLabel (juce::Label& label, const juce::String& text, juce::Font font, juce::uint32 colour, juce::Justification justification)
    {
        label.setText (text, juce::dontSendNotification);
        label.setFont (font);
        label.setColour (juce::Label::textColourId, juce::Colour (colour));
        label.setJustificationType (justification);
    }

    // The folder opens in the desktop's file manager; xdg-open gets the path as
    // its own argument, never through a shell.
    void openInFileManager (const juce::File& folder)
    {
        // Stream flags of 0 mean no output is captured. The object may go out of scope at once,
        // because destroying a ChildProcess does not end the program it started.
        juce::ChildProcess opener;
        opener.start (juce::StringArray { "xdg-open", folder.getFullPathName() }, 0);
    }
}

TN1AudioProcessorEditor::TN1AudioProcessorEditor (TN1AudioProcessor& owner)
    : juce::AudioProcessorEditor (owner), processor (owner), visualizer (owner.pitchShifter)
{
    // Held as a replaceable callable; the folder button tests it before the call, so an empty one
    // simply does nothing.
    revealFolder = openInFileManager;
    setLookAndFeel (&darkLookAndFeel);

    styleLabel (titleLabel, "TN - 1", juce::Font (28.0f, juce::Font::bold), 0xffe6f0ff, juce::Justification::centredLeft);
    addAndMakeVisible (titleLabel);
    styleLabel (subtitleLabel, "Velour Pitch Shifter", juce::Font (12.0f, juce::Font::italic), 0xff8fa8c4, juce::Justification::centredLeft);
    addAndMakeVisible (subtitleLabel);

    addAndMakeVisible (presetCombo);
    presetCombo.setTextWhenNothingSelected ("Select preset...");

    auto& presets = processor.presetManager;
    // The presets reference names a member of the processor, not a local object, so the lambdas
    // may keep it after the constructor returns. rebuildPresetCombo selects without notification,
    // so refreshing the list does not come back here and load a preset again.
    presetCombo.onChange = [this, &presets] { presets.selectPresetByName (presetCombo.getText()); };
    prevButton.onClick = [&presets] { presets.selectPreviousPreset(); };
    addAndMakeVisible (prevButton);
    nextButton.onClick = [&presets] { presets.selectNextPreset(); };
    addAndMakeVisible (nextButton);
    saveButton.onClick = [this] { showSavePresetDialog(); };
    addAndMakeVisible (saveButton);
    deleteButton.onClick = [this] { showDeletePresetDialog(); };
    addAndMakeVisible (deleteButton);
    // Asking for the folder creates it, so the file manager always has somewhere to go.
    folderButton.onClick = [this, &presets]
    {
        const auto folder = presets.getUserPresetsFolder();
        if (folder.isDirectory() && revealFolder)
            revealFolder (folder);
    };
    addAndMakeVisible (folderButton);

    addAndMakeVisible (characterCombo);
    // Filled before the attachment is made, because the attachment selects the current item as
    // soon as it is built. It maps by position, so the order must match the parameter's choices;
    // item IDs start at 1 because 0 means no selection in a ComboBox.
    characterCombo.addItemList ({ "Smooth", "Tight", "Wide", "Shimmer", "Crystal" }, 1);
    if (processor.apvts.getParameter ("character") != nullptr)
        characterAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment> (processor.apvts, "character", characterCombo);
    styleLabel (characterLabel, "Character", juce::Font (11.5f, juce::Font::bold), 0xff8fa8c4, juce::Justification::centredLeft);
    addAndMakeVisible (characterLabel);

    addAndMakeVisible (visualizer);

    configureKnob (pitchKnob, "pitch", "PITCH");
    configureKnob (fineKnob, "fine", "FINE");
    configureKnob (formantKnob, "formant", "FORMANT");
    configureKnob (widthKnob, "width", "WIDTH");
    configureKnob (feedbackKnob, "feedback", "FEEDBACK");
    configureKnob (mixKnob, "mix", "MIX");
    configureKnob (lowCutKnob, "lowcut", "LOW CUT");
    configureKnob (highCutKnob, "highcut", "HIGH CUT");
    configureKnob (qualityKnob, "quality", "QUALITY");
    configureKnob (driveKnob, "drive", "DRIVE");

    addQuickButtons();

    // Files may have come or gone while the editor was closed.
    presets.addChangeListener (this);
    presets.rescanUserPresets();
    // Fills the list at once instead of waiting for a change message, which JUCE delivers
    // asynchronously.
    rebuildPresetCombo();

    setResizable (false, false);
    // Must stay after the controls are made: setSize calls resized(), which places the quick
    // buttons found in the vector at that moment. As the window cannot be resized, buttons added
    // later would get no bounds.
    setSize (1040, 660);
}

TN1AudioProcessorEditor::~TN1AudioProcessorEditor()
{
    // The preset manager belongs to the processor and outlives the editor, so a listener left
    // registered would be called after its destruction.
    processor.presetManager.removeChangeListener (this);
    // The look-and-feel is a member of this editor and must no longer be in use when it is
    // destroyed.
    setLookAndFeel (nullptr);
}

void TN1AudioProcessorEditor::configureKnob (Knob& knob, const juce::String& parameterID, const juce::String& labelText)
{
    knob.slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    knob.slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 70, 18);
    knob.slider.setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
    knob.slider.setColour (juce::Slider::textBoxBackgroundColourId, juce::Colour (0xff10171f));
    knob.slider.setColour (juce::Slider::textBoxTextColourId, juce::Colour (0xffd2dbe6));
    addAndMakeVisible (knob.slider);

    styleLabel (knob.label, labelText, juce::Font (11.0f, juce::Font::bold), 0xff8fa8c4, juce::Justification::centred);
    addAndMakeVisible (knob.label);

    // Drops an earlier attachment before making a new one, so that two never drive the same
    // slider. The attachment also gives the slider the parameter's range and current value, which
    // is why no range is set here. An unknown ID leaves the knob visible but unattached.
    knob.attachment.reset();
    if (processor.apvts.getParameter (parameterID) != nullptr)
        knob.attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (processor.apvts, parameterID, knob.slider);
}

void TN1AudioProcessorEditor::addQuickButtons()
{
    // Each entry pairs the caption with an absolute shift, not a step: pressing "+7" twice still
    // gives 7 semitones.
    static const std::pair<const char*, int> specs[] { { "-12", -12 }, { "-7", -7 }, { "-5", -5 }, { "-3", -3 }, { " 0", 0 },
                                                       { "+3", 3 }, { "+5", 5 }, { "+7", 7 }, { "+12", 12 }, { "+24", 24 } };
    for (const auto& [text, semitones] : specs)
    {
        auto quick = std::make_unique<QuickButton>();
        quick->button.setButtonText (text);
        quick->semitones = semitones;
        quick->button.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff141d2a));
        quick->button.setClickingTogglesState (false);
        // The copy under the same name is needed because a structured binding cannot be captured
        // directly before C++20.
        quick->button.onClick = [this, semitones = semitones] { setPitch (semitones); };
        addAndMakeVisible (quick->button);
        // The parent component keeps a plain pointer to each button. Holding them through
        // unique_ptr leaves their addresses unchanged when the vector grows.
        quickButtons.push_back (std::move (quick));
    }
}

void TN1AudioProcessorEditor::setPitch (int semitones)
{
    auto* parameter = processor.apvts.getParameter ("pitch");
    if (parameter == nullptr)
        return;

    // The host call expects 0 to 1. Over the range -24 to 24, +12 becomes (12 + 24) / 48 = 0.75, 0
    // becomes 0.5 and -12 becomes 0.25.
    const auto normalised = juce::jlimit (0.0f, 1.0f, processor.apvts.getParameterRange ("pitch").convertTo0to1 ((float) semitones));
    // The gesture pair tells the host that one user edit begins and ends, so that it can record
    // the click as automation.
    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (normalised);
    parameter->endChangeGesture();
}

void TN1AudioProcessorEditor::changeListenerCallback (juce::ChangeBroadcaster*)
{
    rebuildPresetCombo();
}

void TN1AudioProcessorEditor::rebuildPresetCombo()
{
    const auto& presets = processor.presetManager;
    // Clearing also drops the selection. If no item below bears the current name, the combo shows
    // its "Select preset..." text.
    presetCombo.clear (juce::dontSendNotification);

    // One counter runs through both sections to keep the IDs unique: after 25 factory presets the
    // first user preset gets 26.
    int nextId = 1;
    const auto addSection = [this, &nextId] (const char* heading, const std::vector<PresetManager::Preset>& list)
    {
        if (list.empty())
            return;
        presetCombo.addSectionHeading (heading);
        for (const auto& preset : list)
            presetCombo.addItem (preset.name, nextId++);
    };
    addSection ("FACTORY", presets.factoryPresets);
    addSection ("USER", presets.userPresets);

    // Factory items come first, so a user preset named like a factory one is never the one shown.
    for (int index = 0; index < presetCombo.getNumItems(); ++index)
        if (presetCombo.getItemText (index) == presets.currentPresetName)
        {
            presetCombo.setSelectedItemIndex (index, juce::dontSendNotification);
            break;
        }
}

void TN1AudioProcessorEditor::showSavePresetDialog()
{
    auto* window = new juce::AlertWindow ("Save Preset", "Enter a name for the new preset:", juce::MessageBoxIconType::NoIcon);
    // Offers the current name as a starting point, even when that is a factory preset's.
    window->addTextEditor ("name", processor.presetManager.currentPresetName, "Preset name:");
    window->addButton ("Save", 1, juce::KeyPress (juce::KeyPress::returnKey));
    window->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    // The window deletes itself when dismissed; after the editor closed its answer reaches nobody.
    window->enterModalState (true, juce::ModalCallbackFunction::create (
        [weakEditor = juce::WeakReference<TN1AudioProcessorEditor> (this), window] (int result)
        {
            // The window still exists while this callback runs, so its text can be read here.
            // Cancel and Escape give 0 and save nothing.
            if (result == 1 && weakEditor != nullptr)
                weakEditor->saveEnteredName (window->getTextEditorContents ("name"));
        }), true);
}

void TN1AudioProcessorEditor::saveEnteredName (const juce::String& enteredName)
{
    // An empty name or a failed write changes nothing and says nothing.
    processor.presetManager.saveUserPreset (enteredName);
}

void TN1AudioProcessorEditor::showDeletePresetDialog()
{
    auto& presets = processor.presetManager;
    if (presets.currentIsFactory)
    {
        showMessageBox (juce::MessageBoxOptions()
                            .withIconType (juce::MessageBoxIconType::WarningIcon)
                            .withTitle ("Cannot delete factory preset")
                            .withMessage ("Factory presets cannot be deleted. Save your changes as a new user preset instead.")
                            .withButton ("OK"),
                        nullptr);
        return;
    }

    // Copied, because the answer comes later and the current preset may have changed by then; the
    // preset deleted is the one named in the question.
    const auto name = presets.currentPresetName;
    if (name.isEmpty())
        return;

    showMessageBox (juce::MessageBoxOptions()
                        .withIconType (juce::MessageBoxIconType::QuestionIcon)
                        .withTitle ("Delete Preset")
                        .withMessage ("Delete user preset \"" + name + "\"?")
                        .withButton ("Delete")
                        .withButton ("Cancel")
                        .withAssociatedComponent (this),
                    [weakEditor = juce::WeakReference<TN1AudioProcessorEditor> (this), name] (int result)
                    {
                        // Only the answer 1, taken as the first button, Delete, removes the
                        // preset.
                        if (result == 1 && weakEditor != nullptr)
                            weakEditor->processor.presetManager.deleteUserPreset (name);
                    });
}

void TN1AudioProcessorEditor::paint (juce::Graphics& g)
{
    const auto width = (float) getWidth(), height = (float) getHeight();
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff141a23), width / 2.0f, 0.0f, juce::Colour (0xff060a10), width / 2.0f, height, false));
    g.fillAll();

    g.setColour (juce::Colour (0xff0c1118));
    // The header band is 70 pixels high, the same height resized() takes off the top for the title
    // and preset row.
    g.fillRect (0.0f, 0.0f, width, juce::jmin (height, 70.0f));
    g.setColour (juce::Colour (0xff2a3f5c));
    g.fillRect (0.0f, 70.0f, width, 1.0f);
    g.setColour (juce::Colour (0x554d9eff));
    g.fillRect (0.0f, 71.0f, width, 1.0f);

    // The second colour has zero alpha, so the line under the title fades out completely at x =
    // 220.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff4d9eff), 24.0f, 60.0f, juce::Colour (0x004d9eff), 220.0f, 60.0f, false));
    g.fillRect (24.0f, 58.0f, 220.0f, 1.5f);

    const auto panel = [&g] (juce::Rectangle<float> area, float corner)
    {
        g.setColour (juce::Colour (0xff10161f));
        g.fillRoundedRectangle (area, corner);
        g.setColour (juce::Colour (0xff2a3340));
        g.drawRoundedRectangle (area, corner, 1.0f);
    };
    // Each panel frames a row placed by resized(): 414 to 452 holds the quick buttons at 418 to
    // 448, 460 to 590 the large knobs at 468 to 582, and 600 to 650 the bottom strip at 610 to
    // 640.
    panel ({ 20.0f, 414.0f, width - 40.0f, 38.0f }, 6.0f);
    panel ({ 20.0f, 460.0f, width - 40.0f, 130.0f }, 8.0f);
    panel ({ 20.0f, 600.0f, width - 40.0f, 50.0f }, 8.0f);
}

void TN1AudioProcessorEditor::resized()
{
    const auto width = getWidth();

    auto header = getLocalBounds().removeFromTop (70);
    auto titleArea = header.removeFromLeft (260).reduced (24, 8);
    titleLabel.setBounds (titleArea.removeFromTop (38));
    subtitleLabel.setBounds (titleArea);

    // Buttons are taken from the right and the combo gets the rest. At a width of 1040 the row is
    // 1040 - 260 - 24 = 756 wide, buttons and gaps use 299, and 457 remain.
    auto presetRow = header.reduced (12, 16);
    folderButton.setBounds (presetRow.removeFromRight (70));
    presetRow.removeFromRight (6);
    deleteButton.setBounds (presetRow.removeFromRight (70));
    presetRow.removeFromRight (6);
    saveButton.setBounds (presetRow.removeFromRight (70));
    presetRow.removeFromRight (10);
    nextButton.setBounds (presetRow.removeFromRight (28));
    presetRow.removeFromRight (3);
    prevButton.setBounds (presetRow.removeFromRight (28));
    presetRow.removeFromRight (8);
    presetCombo.setBounds (presetRow);

    visualizer.setBounds (20, 84, juce::jmax (0, width - 40), 320);

    // Quick interval buttons in equal slots; the remainder stays empty on the right.
    juce::Rectangle<int> quickRow (28, 418, juce::jmax (0, width - 56), 30);
    const auto count = (int) quickButtons.size();
    // Ten buttons have nine gaps of 4: at a width of 1040, (984 - 36) / 10 gives 94 after integer
    // division, leaving 8 pixels over. The count test avoids dividing by zero when there are no
    // buttons.
    const auto slot = count > 0 ? juce::jmax (0, (quickRow.getWidth() - 4 * (count - 1)) / count) : 0;
    for (int i = 0; i < count; ++i)
    {
        const auto area = quickRow.removeFromLeft (juce::jmin (quickRow.getWidth(), slot));
        if (i < count - 1)
            quickRow.removeFromLeft (juce::jmin (quickRow.getWidth(), 4));
        quickButtons[(size_t) i]->button.setBounds (area.reduced (1, 0));
    }

    // Six large knobs.
    juce::Rectangle<int> knobPanel (30, 468, juce::jmax (0, width - 60), 114);
    const auto column = knobPanel.getWidth() / 6;
    for (auto* knob : { &pitchKnob, &fineKnob, &formantKnob, &widthKnob, &feedbackKnob, &mixKnob })
    {
        // Limiting the slice to what is left keeps widths from going negative in a very narrow
        // window.
        auto area = knobPanel.removeFromLeft (juce::jmin (knobPanel.getWidth(), column));
        knob->label.setBounds (area.removeFromTop (16));
        knob->slider.setBounds (area.reduced (4));
    }

    // Bottom strip: character choice, then four small knobs with captions on their left.
    juce::Rectangle<int> strip (30, 610, juce::jmax (0, width - 60), 30);
    auto characterArea = strip.removeFromLeft (220);
    characterLabel.setBounds (characterArea.removeFromLeft (75).withSizeKeepingCentre (75, 20));
    characterCombo.setBounds (characterArea.reduced (4, 2));
    strip.removeFromLeft (8);
    // After the 220 for the character choice and a gap of 8, 752 of the 980 pixels remain, so each
    // small knob gets 188: 60 for the caption and 128 for the slider.
    const auto smallColumn = strip.getWidth() / 4;
    for (auto* knob : { &lowCutKnob, &highCutKnob, &qualityKnob, &driveKnob })
    {
        auto area = strip.removeFromLeft (juce::jmin (strip.getWidth(), smallColumn));
        knob->label.setBounds (area.removeFromLeft (60).withSizeKeepingCentre (60, 16));
        knob->slider.setBounds (area.reduced (2, 0));
        knob->slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        // Replaces the box below the knob set by configureKnob. In a strip 30 pixels high, an 18
        // pixel box underneath would leave only 12 for the knob.
        knob->slider.setTextBoxStyle (juce::Slider::TextBoxRight, false, 60, 18);
    }
}
