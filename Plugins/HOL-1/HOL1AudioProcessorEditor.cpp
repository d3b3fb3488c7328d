/*
 * Builds the plug-in's window and connects its controls to the processor. Knobs go through
 * parameter attachments, while the preset and IR lists are filled from the processor's stores and
 * write back by name. Rendered IRs travel the other way: an observer copies each one and posts it
 * to the visualizer on the message thread. Importing and deleting an IR follow one order: change
 * the file, rescan, select, refill the list. Dialogs are asynchronous, so their answers need an
 * editor that may have closed meanwhile.
 */
#include "HOL1AudioProcessorEditor.h"

#include "XmlPresets/PresetRow.h"

namespace
{
    const juce::Colour captionColour (0xff8fa8c4);
    // importIR builds the name of a new entry with this prefix, so it must match the names the
    // library gives user files; otherwise rebuildAndLoadIR would not find the entry and would
    // select the first one.
    const juce::String userPrefix ("[User] ");

    void styleLabel (juce::Label& label, const juce::String& text, juce::Font font, juce::Colour colour, juce::Justification justification)
    {
        label.setText (text, juce::dontSendNotification);
        label.setFont (font);
        label.setColour (juce::Label::textColourId, colour);
        label.setJustificationType (justification);
    }

    void showWarning (const juce::String& title, const juce::String& message)
    {
        juce::AlertWindow::showAsync (juce::MessageBoxOptions()
                                          .withIconType (juce::MessageBoxIconType::WarningIcon)
                                          .withTitle (title)
                                          .withMessage (message)
                                          .withButton ("OK"),
                                      nullptr);
    }

    /** Takes up to the wanted width from one end of a row, never below 0. */
    juce::Rectangle<int> takeLeft (juce::Rectangle<int>& row, int wanted) { return row.removeFromLeft (juce::jmin (wanted, row.getWidth())); }
    juce::Rectangle<int> takeRight (juce::Rectangle<int>& row, int wanted) { return row.removeFromRight (juce::jmin (wanted, row.getWidth())); }
}

HOL1AudioProcessorEditor::HOL1AudioProcessorEditor (HOL1AudioProcessor& owner)
    : juce::AudioProcessorEditor (owner),
      processor (owner),
      visualizer (owner.engine)
{
    setLookAndFeel (&lookAndFeel);

    styleLabel (titleLabel, "HOL - 1", juce::Font (28.0f, juce::Font::bold), juce::Colour (0xffe6f0ff), juce::Justification::centredLeft);
    addAndMakeVisible (titleLabel);
    styleLabel (subtitleLabel, "Velour Convolution Reverb", juce::Font (12.0f, juce::Font::italic), captionColour,
                juce::Justification::centredLeft);
    addAndMakeVisible (subtitleLabel);

    // The handlers below keep this reference. It belongs to the processor, which outlives its
    // editor.
    auto& presets = processor.presetManager;
    addAndMakeVisible (presetCombo);
    presetCombo.setTextWhenNothingSelected ("Select preset...");
    presetCombo.onChange = [this, &presets] { presets.selectPresetByName (presetCombo.getText()); };

    addAndMakeVisible (prevPresetButton);
    prevPresetButton.onClick = [&presets] { presets.selectPreviousPreset(); };
    addAndMakeVisible (nextPresetButton);
    nextPresetButton.onClick = [&presets] { presets.selectNextPreset(); };
    addAndMakeVisible (savePresetButton);
    savePresetButton.onClick = [this] { showSavePresetDialog(); };
    addAndMakeVisible (deletePresetButton);
    deletePresetButton.onClick = [this] { showDeletePresetDialog(); };
    addAndMakeVisible (presetFolderButton);
    presetFolderButton.onClick = [&presets] { PresetRow::revealFolder (presets.getUserPresetsFolder()); };

    styleLabel (irLabel, "Impulse:", juce::Font (12.0f, juce::Font::bold), captionColour, juce::Justification::centredRight);
    addAndMakeVisible (irLabel);
    addAndMakeVisible (irCombo);
    irCombo.setTextWhenNothingSelected ("Select impulse response...");
    // Skips an empty box and the name already in use, so a choice that changes nothing does not
    // reach the processor.
    irCombo.onChange = [this]
    {
        const auto name = irCombo.getText();
        if (name.isNotEmpty() && name != processor.getSelectedIRName())
            processor.setSelectedIRName (name);
    };
    addAndMakeVisible (loadIRButton);
    loadIRButton.onClick = [this] { loadCustomIRFromDisk(); };
    addAndMakeVisible (deleteIRButton);
    deleteIRButton.onClick = [this] { deleteSelectedUserIR(); };
    addAndMakeVisible (irFolderButton);
    irFolderButton.onClick = [this] { PresetRow::revealFolder (processor.getUserIRFolder()); };

    addAndMakeVisible (visualizer);

    configureKnob (sizeKnob, "size", "SIZE");
    configureKnob (decayKnob, "decay", "DECAY");
    configureKnob (predelayKnob, "predelay", "PRE-DELAY");
    configureKnob (modulationKnob, "modulation", "MODULATION");
    configureKnob (mixKnob, "mix", "MIX");
    configureKnob (lowcutKnob, "lowcut", "LOW CUT");
    configureKnob (highcutKnob, "highcut", "HIGH CUT");
    configureKnob (widthKnob, "width", "WIDTH");
    configureKnob (outputKnob, "output", "OUTPUT");

    // Called on the thread that rendered the IR: copy, then show it on the message thread
    // if the window is still open.
    juce::Component::SafePointer<HOL1AudioProcessorEditor> editor (this);
    // The copy is needed because the processor moves the buffer into the engine after this call
    // returns.
    processor.setOnIRRendered ([editor] (const juce::AudioBuffer<float>& ir, double sampleRate, const juce::String& description)
    {
        juce::MessageManager::callAsync ([editor, copy = juce::AudioBuffer<float> (ir), sampleRate, description]
        {
            if (editor != nullptr)
                editor->visualizer.setImpulseResponse (copy, sampleRate, description);
        });
    });

    // Both scans come before the lists are filled, since the lists show their results.
    presets.addChangeListener (this);
    presets.rescanUserPresets();   // on the message thread, where the list is shown
    processor.rescanUserIRs();
    rebuildIRCombo();
    rebuildPresetCombo();

    setResizable (false, false);
    // setSize leads to resized, so it follows the setup of the children that are laid out there.
    setSize (editorWidth, editorHeight);

    processor.requestIRRebuild();   // so the display shows the IR in use
}

HOL1AudioProcessorEditor::~HOL1AudioProcessorEditor()
{
    processor.presetManager.removeChangeListener (this);
    // Renders that start later no longer find this observer. A copy already posted finds its
    // SafePointer null once the editor is gone.
    processor.setOnIRRendered ({});
    // The look-and-feel is a member, so the component must let go of it before it is destroyed.
    setLookAndFeel (nullptr);
    fileChooser.reset();
}

void HOL1AudioProcessorEditor::configureKnob (Knob& knob, const juce::String& parameterID, const juce::String& labelText)
{
    knob.slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    knob.slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 78, 18);
    knob.slider.setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
    knob.slider.setColour (juce::Slider::textBoxBackgroundColourId, juce::Colour (0xff10171f));
    knob.slider.setColour (juce::Slider::textBoxTextColourId, juce::Colour (0xffd2dbe6));
    addAndMakeVisible (knob.slider);

    styleLabel (knob.label, labelText, juce::Font (11.0f, juce::Font::bold), captionColour, juce::Justification::centred);
    addAndMakeVisible (knob.label);

    // The attachment sets the slider from the parameter and then keeps the two in step. An earlier
    // one is dropped first, so the slider is not tied to two at once.
    knob.attachment.reset();
    if (processor.apvts.getParameter (parameterID) != nullptr)
        knob.attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (processor.apvts, parameterID, knob.slider);
}

void HOL1AudioProcessorEditor::paint (juce::Graphics& g)
{
    PresetRow::paintBackgroundAndHeader (g, getWidth(), getHeight(), 260);
    const auto w = (float) getWidth();

    // The panels sit at fixed heights that resized must match: the IR row at 84 to 112 lies in the
    // first (80 to 116), and the knob rows at 440 to 566 and 600 to 654 lie in the other two (430
    // to 580 and 590 to 668).
    struct Panel { juce::Rectangle<float> bounds; float radius; };
    const auto panelWidth = juce::jmax (0.0f, w - 24.0f);
    for (const auto& panel : { Panel { { 12.0f, 80.0f, panelWidth, 36.0f }, 6.0f }, Panel { { 12.0f, 430.0f, panelWidth, 150.0f }, 8.0f },
                               Panel { { 12.0f, 590.0f, panelWidth, 78.0f }, 8.0f } })
    {
        g.setColour (juce::Colour (0xff10161f));
        g.fillRoundedRectangle (panel.bounds, panel.radius);
        g.setColour (juce::Colour (0xff2a3340));
        g.drawRoundedRectangle (panel.bounds, panel.radius, 1.0f);
    }
}

void HOL1AudioProcessorEditor::resized()
{
    const auto w = getWidth();
    PresetRow::layOutHeader ({ titleLabel, subtitleLabel, presetCombo, prevPresetButton, nextPresetButton, savePresetButton,
                               deletePresetButton, presetFolderButton },
                             getLocalBounds(), 260);

    // Both ends are taken first and the list gets what is left. At a width of 900 the row is 868:
    // the label side uses 74, the buttons with their gaps 312, and the list keeps 482.
    juce::Rectangle<int> irRow (16, 84, juce::jmax (0, w - 32), 28);
    irLabel.setBounds (takeLeft (irRow, 70));
    takeLeft (irRow, 4);
    irFolderButton.setBounds (takeRight (irRow, 90));
    takeRight (irRow, 6);
    deleteIRButton.setBounds (takeRight (irRow, 90));
    takeRight (irRow, 6);
    loadIRButton.setBounds (takeRight (irRow, 110));
    takeRight (irRow, 10);
    irCombo.setBounds (irRow);

    visualizer.setBounds (12, 122, juce::jmax (0, w - 24), 300);

    const auto usable = juce::jmax (0, w - 44);
    const auto layRow = [usable] (std::initializer_list<Knob*> knobs, int labelY, int sliderHeight)
    {
        juce::Rectangle<int> row (22, labelY, usable, 18 + 4 + sliderHeight);
        // Integer division: at a width of 900, the 856 usable pixels give five columns of 171 with
        // 1 left over at the right, or four of 214.
        const auto column = usable / (int) knobs.size();
        for (auto* knob : knobs)
        {
            auto cell = takeLeft (row, column);
            knob->label.setBounds (cell.removeFromTop (18));
            knob->slider.setBounds (cell.getX() + 4, labelY + 22, juce::jmax (0, cell.getWidth() - 8), sliderHeight);
        }
    };
    layRow ({ &sizeKnob, &decayKnob, &predelayKnob, &modulationKnob, &mixKnob }, 440, 104);
    layRow ({ &lowcutKnob, &highcutKnob, &widthKnob, &outputKnob }, 600, 32);
}

// Loading a preset can change the IR as well, so both lists are refilled whatever the message was
// about.
void HOL1AudioProcessorEditor::changeListenerCallback (juce::ChangeBroadcaster*)
{
    rebuildPresetCombo();
    rebuildIRCombo();
}

void HOL1AudioProcessorEditor::rebuildPresetCombo()
{
    PresetRow::fillPresetCombo (presetCombo, processor.presetManager);
}

void HOL1AudioProcessorEditor::rebuildIRCombo()
{
    // Cleared without notification, or the refill would run irCombo.onChange as if the user had
    // made a choice.
    irCombo.clear (juce::dontSendNotification);
    const auto entries = processor.getIREntries();

    // IDs start at 1 because a ComboBox uses 0 for no selection.
    int nextId = 1;
    // Two passes group the entries, factory ones first. The heading waits for the first entry of
    // its group, so a group without entries shows none.
    for (const auto factory : { true, false })
    {
        bool headed = false;
        for (const auto& entry : entries)
        {
            if (entry.isFactory != factory)
                continue;
            if (! headed)
                irCombo.addSectionHeading (factory ? "FACTORY IMPULSES" : "USER IMPULSES");
            headed = true;
            irCombo.addItem (entry.name, nextId++);
        }
    }

    // The selection is found by its text, since IDs are dealt out afresh on each refill. When
    // nothing matches, the box stays empty and shows its prompt.
    const auto selected = processor.getSelectedIRName();
    for (int id = 1; id < nextId; ++id)
        if (irCombo.getItemText (irCombo.indexOfItemId (id)) == selected)
        {
            irCombo.setSelectedId (id, juce::dontSendNotification);
            return;
        }
}

void HOL1AudioProcessorEditor::showSavePresetDialog()
{
    PresetRow::showSaveDialog (*this, processor.presetManager);
}

void HOL1AudioProcessorEditor::showDeletePresetDialog()
{
    PresetRow::showDeleteDialog (*this, processor.presetManager);
}

void HOL1AudioProcessorEditor::loadCustomIRFromDisk()
{
    // Kept in a member because the dialog outlasts this call; launching again replaces the old
    // chooser.
    fileChooser = std::make_unique<juce::FileChooser> ("Choose an impulse response (WAV, AIFF, FLAC)",
                                                       juce::File::getSpecialLocation (juce::File::userHomeDirectory),
                                                       "*.wav;*.aif;*.aiff;*.flac", true);

    // Releasing the chooser (the editor closing) ends the dialog without an answer.
    juce::Component::SafePointer<HOL1AudioProcessorEditor> editor (this);
    fileChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                              [editor] (const juce::FileChooser& chooser)
                              {
                                  const auto chosen = chooser.getResult();
                                  // A cancelled dialog gives an empty File, which ends here
                                  // without a warning.
                                  if (editor == nullptr || chosen == juce::File() || ! chosen.existsAsFile())
                                      return;
                                  if (! editor->importIR (chosen))
                                      showWarning ("Could not import IR",
                                                   "The file could not be copied into the user IR folder. Check that the file is readable and not in use.");
                              });
}

bool HOL1AudioProcessorEditor::importIR (const juce::File& chosen)
{
    if (! chosen.existsAsFile())
        return false;

    const auto destination = processor.getUserIRFolder().getChildFile (chosen.getFileName());
    // A file chosen from the user folder itself is already in place and needs no copy.
    if (chosen.getFullPathName() != destination.getFullPathName())
    {
        // Through a temporary file, so a failed copy leaves the old file of that name in place.
        juce::TemporaryFile copy (destination);
        // The order of the two tests matters: the temporary file replaces the target once the copy
        // into it has succeeded.
        if (! chosen.copyFileTo (copy.getFile()) || ! copy.overwriteTargetFileWithTemporary())
            return false;
    }

    // The scan has to come before the selection, or rebuildAndLoadIR could miss the name and fall
    // back to the first entry. Plate.wav, for example, is selected as "[User] Plate". The first
    // refill adds the entry and the second marks it as selected.
    processor.rescanUserIRs();
    rebuildIRCombo();
    processor.setSelectedIRName (userPrefix + destination.getFileNameWithoutExtension());
    rebuildIRCombo();
    return true;
}

void HOL1AudioProcessorEditor::deleteSelectedUserIR()
{
    const auto name = processor.getSelectedIRName();
    // Factory entries are told apart by name here; deleteUserIR also tests isFactory on the entry
    // itself.
    if (! name.startsWith ("[User]"))
    {
        showWarning ("Cannot delete factory IR", "Only user-imported IRs can be deleted. Select a [User] IR from the list first.");
        return;
    }

    // The name is captured with the question, so the answer applies to the IR the user was asked
    // about even if the selection has moved on since.
    juce::Component::SafePointer<HOL1AudioProcessorEditor> editor (this);
    juce::AlertWindow::showAsync (juce::MessageBoxOptions()
                                      .withIconType (juce::MessageBoxIconType::QuestionIcon)
                                      .withTitle ("Delete User IR")
                                      .withMessage ("Delete user IR \"" + name + "\"?\nThe file will be removed from your user IR folder.")
                                      .withButton ("Delete")
                                      .withButton ("Cancel")
                                      .withAssociatedComponent (this),
                                  [editor, name] (int result)
                                  {
                                      if (result == 1 && editor != nullptr)
                                          editor->deleteUserIR (name);
                                  });
}

void HOL1AudioProcessorEditor::deleteUserIR (const juce::String& name)
{
    // The loop runs over a copy of the entries, so the rescan inside it can replace the library's
    // list without upsetting the iteration.
    for (const auto& entry : processor.getIREntries())
        if (! entry.isFactory && entry.name == name && entry.file.existsAsFile())
        {
            if (entry.file.deleteFile())
                processor.rescanUserIRs();
            break;
        }

    rebuildIRCombo();
    // Fetched again, because a rescan may have changed the list. Selecting the first entry asks
    // for a new render if its name differs from the current one, and the last refill then shows
    // it.
    const auto entries = processor.getIREntries();
    if (! entries.empty())
        processor.setSelectedIRName (entries.front().name);
    rebuildIRCombo();
}
