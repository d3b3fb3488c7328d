/*
 * Lays out SW-1's window and ties its controls to the parameter tree and its preset row to the
 * preset manager. Knobs and boxes exchange values with the tree through attachments, so no code
 * here copies parameter values. Preset clicks go to the manager, which answers through the
 * listener callbacks; these update the preset box without notification, so an update never starts
 * another load. Throughout, a box id is the preset's index plus one, with factory presets before
 * user presets. Saving over a file and deleting one wait for an asynchronous answer, which reaches
 * the editor through a weak reference.
 */
#include "SW1AudioProcessorEditor.h"

#include "SW1AudioProcessor.h"

// The knob knows nothing of a parameter: range, value and text come from the SliderAttachment that
// the editor makes for its slider.
SW1AudioProcessorEditor::LabeledKnob::LabeledKnob (const juce::String& caption)
{
    addAndMakeVisible (slider);
    addAndMakeVisible (label);
    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 80, 16);
    // The value bubble shows while dragging but not on hover; with no parent component given, it
    // opens as its own desktop window and isn't clipped by the panel.
    slider.setPopupDisplayEnabled (true, false, nullptr);
    slider.setColour (juce::Slider::textBoxBackgroundColourId, juce::Colours::transparentBlack);
    slider.setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
    slider.setColour (juce::Slider::textBoxTextColourId, juce::Colour (0xffaab8c8));
    label.setText (caption, juce::dontSendNotification);
    label.setJustificationType (juce::Justification::centred);
    label.setColour (juce::Label::textColourId, juce::Colour (0xff8b9bb0));
    label.setFont (juce::Font (11.5f, juce::Font::bold));
}

void SW1AudioProcessorEditor::LabeledKnob::resized()
{
    auto area = getLocalBounds();
    // The caption takes its strip of at most 16 pixels first and the slider gets whatever is left,
    // so a very low knob loses its dial before its caption.
    label.setBounds (area.removeFromBottom (juce::jmin (area.getHeight(), 16)));
    slider.setBounds (area);
}

// Paints only the panel's backdrop and caption; the controls are child components and are drawn on
// top of it afterwards.
void SW1AudioProcessorEditor::Section::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    const auto captionHeight = juce::jmin (getHeight(), 24);

    g.setGradientFill ({ juce::Colour (0xff272d36), w / 2.0f, 0.0f, juce::Colour (0xff181c22), w / 2.0f, h, false });
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 8.0f);
    g.setColour (juce::Colour (0xff2c333d));
    // Moving the outline in by half a pixel keeps its one-pixel stroke inside the bounds, where it
    // would otherwise be half clipped. The jmax calls stop a tiny panel from giving a negative
    // size.
    g.drawRoundedRectangle (0.5f, 0.5f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f), 8.0f, 1.0f);
    g.setColour (juce::Colour (0x224d9eff));
    g.drawLine (8.0f, 1.0f, w - 8.0f, 1.0f, 1.0f);
    g.setColour (juce::Colour (0xff7da2d4));
    g.setFont (juce::Font (12.5f, juce::Font::bold));
    g.drawText (caption.toUpperCase(), juce::Rectangle<int> (10, 4, juce::jmax (getWidth() - 20, 0), juce::jmax (captionHeight - 8, 0)),
                juce::Justification::centredLeft, true);
    g.setColour (juce::Colour (0xff262d36));
    g.drawLine (8.0f, (float) captionHeight + 28.0f, w - 8.0f, (float) captionHeight + 28.0f, 1.0f);
}

// The order in the body matters: selector items before their attachments, and setSize last, once
// every child that resized() places is in its parent.
SW1AudioProcessorEditor::SW1AudioProcessorEditor (SW1AudioProcessor& owner)
    : juce::AudioProcessorEditor (owner),
      processor (owner),
      presetManager (owner.apvts),
      visualizer (owner)
{
    setLookAndFeel (&darkLookAndFeel);

    titleLabel.setText ("SW-1", juce::dontSendNotification);
    titleLabel.setFont (juce::Font (28.0f, juce::Font::bold));
    titleLabel.setColour (juce::Label::textColourId, juce::Colour (0xffe8f0ff));
    titleLabel.setJustificationType (juce::Justification::centredLeft);
    subtitleLabel.setText ("Velour AutoFilter", juce::dontSendNotification);
    subtitleLabel.setFont (juce::Font (12.0f, juce::Font::italic));
    subtitleLabel.setColour (juce::Label::textColourId, juce::Colour (0xff7da2d4));
    subtitleLabel.setJustificationType (juce::Justification::centredLeft);
    addAndMakeVisible (titleLabel);
    addAndMakeVisible (subtitleLabel);

    presetCombo.setTextWhenNothingSelected ("Select Preset...");
    // Id 0 means that nothing is selected and is ignored. Other ids map back to an index, so
    // picking id 3 loads preset 2.
    presetCombo.onChange = [this]
    {
        if (const auto id = presetCombo.getSelectedId(); id > 0)
            presetManager.loadByIndex (id - 1);
    };
    addAndMakeVisible (presetCombo);

    prevButton.onClick = [this] { selectPrevious(); };
    nextButton.onClick = [this] { selectNext(); };
    saveAsButton.onClick = [this] { onSaveAsClicked(); };
    saveButton.onClick = [this] { onSaveClicked(); };
    deleteButton.onClick = [this] { onDeleteClicked(); };
    // Init loads index 0, which is a factory preset whenever there are any. Without the check,
    // index 0 could be the first user preset.
    initButton.onClick = [this]
    {
        if (presetManager.getNumFactoryPresets() > 0)
            presetManager.loadByIndex (0);
    };
    for (juce::Component* child : std::initializer_list<juce::Component*> { &prevButton, &nextButton, &saveAsButton, &saveButton,
                                                                            &deleteButton, &initButton, &visualizer, &filterSection,
                                                                            &lfoSection, &envSection, &outputSection })
        addAndMakeVisible (child);

    // These ten knobs and the three selectors below cover all thirteen parameters. Each string
    // must match a parameter id in the processor's tree, or its control stays unconnected.
    const std::pair<LabeledKnob*, const char*> knobs[] {
        { &cutoffKnob, "cutoff" }, { &resonanceKnob, "resonance" }, { &driveKnob, "drive" }, { &rateKnob, "lfoRate" },
        { &depthKnob, "lfoDepth" }, { &envAmountKnob, "envAmount" }, { &envAttackKnob, "envAttack" },
        { &envReleaseKnob, "envRelease" }, { &mixKnob, "mix" }, { &outputKnob, "output" },
    };
    for (const auto& [knob, id] : knobs)
        sliderAttachments.push_back (std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (processor.apvts, id, knob->slider));

    // The controls become children of their panels rather than of the editor, so resized() must
    // give them bounds relative to the panel.
    for (auto* control : std::initializer_list<juce::Component*> { &cutoffKnob, &resonanceKnob, &driveKnob, &filterTypeBox, &slopeBox })
        filterSection.addAndMakeVisible (control);
    for (auto* control : std::initializer_list<juce::Component*> { &rateKnob, &depthKnob, &lfoShapeBox })
        lfoSection.addAndMakeVisible (control);
    for (auto* control : std::initializer_list<juce::Component*> { &envAmountKnob, &envAttackKnob, &envReleaseKnob })
        envSection.addAndMakeVisible (control);
    for (auto* control : std::initializer_list<juce::Component*> { &mixKnob, &outputKnob })
        outputSection.addAndMakeVisible (control);

    // The item order is part of the parameter's meaning: it follows the engine's FilterType and
    // LfoShape values and its slope setting. "High Pass" is the third item and stands for
    // filterType 2, so reordering the texts would mislabel the sound.
    const std::tuple<juce::ComboBox*, const char*, juce::StringArray> selectors[] {
        { &filterTypeBox, "filterType", { "Low Pass", "Band Pass", "High Pass", "Notch" } },
        { &slopeBox, "slope", { "12 dB/oct", "24 dB/oct" } },
        { &lfoShapeBox, "lfoShape", { "Sine", "Triangle", "Saw Up", "Saw Down", "Square", "S&H" } },
    };
    for (const auto& [box, id, items] : selectors)
    {
        // The items must be in the box before the attachment is made, because the attachment
        // selects the parameter's current value at once and works out the position from the number
        // of items.
        box->addItemList (items, 1);
        comboAttachments.push_back (std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment> (processor.apvts, id, *box));
    }

    presetManager.addListener (this);
    // The first fill is done by hand and doesn't wait for a presetListChanged call.
    rebuildPresetCombo();

    setResizable (false, false);
    // Setting the size calls resized() straight away, so this stays at the end of the constructor.
    setSize (880, 560);
}

// Undoes the constructor's links while all members still exist. The look and feel is a member and
// dies before the Component base that points to it, so it has to be detached here. The attachments
// go before the sliders and boxes they listen to.
SW1AudioProcessorEditor::~SW1AudioProcessorEditor()
{
    presetManager.removeListener (this);
    setLookAndFeel (nullptr);
    comboAttachments.clear();
    sliderAttachments.clear();
}

// Draws the window's background behind the children. The 56-pixel header strip has to match the
// header height that resized() cuts off.
void SW1AudioProcessorEditor::paint (juce::Graphics& g)
{
    const auto w = getWidth(), h = getHeight();
    g.setGradientFill ({ juce::Colour (0xff20262e), (float) w / 2.0f, 0.0f, juce::Colour (0xff0d1015), (float) w / 2.0f, (float) h, false });
    g.fillAll();
    g.setColour (juce::Colour (0xff141821));
    g.fillRect (0, 0, w, juce::jmin (h, 56));
    if (w > 0)
    {
        g.setColour (juce::Colour (0xff2a323c));
        g.fillRect (0, 56, w, 1);
        g.fillRect (0, h - 28, w, 1);
    }
    g.setColour (juce::Colour (0xff556070));
    g.setFont (juce::Font (10.5f, juce::Font::plain));
    const auto footer = juce::jmin (h, 24);
    // The literal holds non-ASCII bytes, so it goes through fromUTF8; juce::String's plain const
    // char* constructor expects ASCII.
    g.drawText (juce::String::fromUTF8 ("SW-1  \xe2\x80\xa2  Velour AutoFilter"), juce::Rectangle<int> (0, h - footer, w, footer),
                juce::Justification::centred, true);
}

// Works by slicing one rectangle: each removeFrom call returns a piece and shrinks the rest, so
// the order of the calls is the layout. Swapping two lines moves both components.
void SW1AudioProcessorEditor::resized()
{
    auto area = getLocalBounds();

    auto header = area.removeFromTop (56);
    // The insets leave 44 pixels of the header's height: 32 for the title and the remaining 12 for
    // the subtitle.
    auto titleArea = header.removeFromLeft (200).reduced (16, 6);
    titleLabel.setBounds (titleArea.removeFromTop (32));
    subtitleLabel.setBounds (titleArea);

    // The buttons are cut from the right, so they appear in the reverse of this order: previous,
    // next, Save, Save As, Delete, Init. Buttons and gaps use 330 of the row's 664 pixels and the
    // preset box takes the other 334.
    auto row = header.reduced (8, 12);
    initButton.setBounds (row.removeFromRight (56));
    row.removeFromRight (4);
    deleteButton.setBounds (row.removeFromRight (56));
    row.removeFromRight (4);
    saveAsButton.setBounds (row.removeFromRight (74));
    row.removeFromRight (4);
    saveButton.setBounds (row.removeFromRight (56));
    row.removeFromRight (8);
    nextButton.setBounds (row.removeFromRight (28));
    row.removeFromRight (4);
    prevButton.setBounds (row.removeFromRight (28));
    row.removeFromRight (8);
    presetCombo.setBounds (row);

    area.removeFromTop (4);
    area.reduce (12, 0);
    visualizer.setBounds (area.removeFromTop (180));
    area.removeFromTop (8);
    // The panels end at y = 56 + 4 + 180 + 8 + 260 = 508, which clears the footer rule that
    // paint() draws at 560 - 28 = 532.
    auto sections = area.removeFromTop (260);
    filterSection.setBounds (sections.removeFromLeft (256));
    sections.removeFromLeft (8);
    lfoSection.setBounds (sections.removeFromLeft (200));
    sections.removeFromLeft (8);
    envSection.setBounds (sections.removeFromLeft (220));
    sections.removeFromLeft (8);
    // Output takes the remainder: of 856 pixels, the other three panels and the gaps use 700,
    // which leaves 156. Widening another panel narrows this one.
    outputSection.setBounds (sections);

    // Places a panel's knobs in equal columns and returns the strip below them for selector boxes.
    // A 260-pixel panel leaves 240 - 24 - 130 - 8 = 78 pixels there. The panel must already have
    // its bounds, since the sizes are read from it.
    const auto layoutSection = [] (Section& section, std::initializer_list<LabeledKnob*> knobs, int columns)
    {
        auto content = section.getLocalBounds().reduced (10);
        content.removeFromTop (24);
        auto knobRow = content.removeFromTop (130);
        // Whole-number division drops the remainder: the filter panel's 236 pixels make three
        // columns of 78, with 2 left over at the right.
        const auto columnWidth = knobRow.getWidth() / columns;
        for (auto* knob : knobs)
            knob->setBounds (knobRow.removeFromLeft (columnWidth).reduced (4));
        content.removeFromTop (8);
        return content.reduced (4, 0);
    };

    auto filterControls = layoutSection (filterSection, { &cutoffKnob, &resonanceKnob, &driveKnob }, 3);
    // The strip holds two boxes of 26 pixels with a gap of 4 between them.
    auto selectorStrip = filterControls.removeFromTop (56);
    filterTypeBox.setBounds (selectorStrip.removeFromTop (26));
    selectorStrip.removeFromTop (4);
    slopeBox.setBounds (selectorStrip);

    auto lfoControls = layoutSection (lfoSection, { &rateKnob, &depthKnob }, 2);
    lfoShapeBox.setBounds (lfoControls.removeFromTop (26));

    // The returned strip is ignored here and in the next call, as these panels have no selector
    // box.
    layoutSection (envSection, { &envAmountKnob, &envAttackKnob, &envReleaseKnob }, 3);
    layoutSection (outputSection, { &mixKnob, &outputKnob }, 2);
}

// Refills the box from the manager's current lists. Headings and separators take no id, so the id
// stays index plus one across both groups: with 8 factory presets, the first user preset has index
// 8 and id 9.
void SW1AudioProcessorEditor::rebuildPresetCombo()
{
    presetCombo.clear (juce::dontSendNotification);
    const auto names = presetManager.getAllPresetNames();
    const auto factoryCount = presetManager.getNumFactoryPresets();

    if (factoryCount > 0)
    {
        presetCombo.addSectionHeading ("Factory");
        for (int i = 0; i < factoryCount; ++i)
            presetCombo.addItem (names[i], i + 1);
    }
    if (! presetManager.getUserFiles().isEmpty())
    {
        presetCombo.addSeparator();
        presetCombo.addSectionHeading ("User");
        for (int i = factoryCount; i < names.size(); ++i)
            presetCombo.addItem (names[i], i + 1);
    }

    // Clearing the box dropped its selection, so it is restored here. With a negative index it
    // stays unselected and shows the "Select Preset..." text.
    if (presetManager.getCurrentIndex() >= 0)
        presetCombo.setSelectedId (presetManager.getCurrentIndex() + 1, juce::dontSendNotification);
}

// Picks the item by the manager's index, not by the name passed in, so two presets of the same
// name can't be mixed up. A notification here would run onChange and load the preset again.
void SW1AudioProcessorEditor::currentPresetChanged (const juce::String&)
{
    if (presetManager.getCurrentIndex() >= 0)
        presetCombo.setSelectedId (presetManager.getCurrentIndex() + 1, juce::dontSendNotification);
}

// Steps back without wrapping: of 8 presets, index 3 goes to 2, while 0 and -1 both load 0. An
// index past the end is first pulled back to the count, so 10 loads 7, the last one.
void SW1AudioProcessorEditor::selectPrevious()
{
    const auto current = presetManager.getCurrentIndex();
    const auto count = presetManager.getAllPresetNames().size();
    presetManager.loadByIndex (current <= 0 ? 0 : juce::jmin (current, count) - 1);
}

// Steps forward without wrapping: of 8 presets, -1 goes to 0, 3 to 4, and 7 loads 7 again.
void SW1AudioProcessorEditor::selectNext()
{
    const auto current = presetManager.getCurrentIndex();
    const auto count = presetManager.getAllPresetNames().size();
    presetManager.loadByIndex (current < -1 ? 0 : juce::jmin (count - 1, current + 1));
}

void SW1AudioProcessorEditor::onSaveAsClicked()
{
    const auto current = presetManager.getCurrentName();
    // No owner is needed for this raw pointer: the final true passed to enterModalState has JUCE
    // delete the window after the callback has run, so the callback can still read the text field.
    auto* window = new juce::AlertWindow ("Save Preset", "Choose a name for your preset:", juce::MessageBoxIconType::NoIcon);
    window->addTextEditor ("name", current.isNotEmpty() ? current : juce::String ("My Preset"), "Name:");
    window->addButton ("Save", 1, juce::KeyPress (juce::KeyPress::returnKey));
    window->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    // The window outlives a closed editor; its answer then reaches nobody.
    window->enterModalState (true, juce::ModalCallbackFunction::create (
        [weakEditor = juce::WeakReference<SW1AudioProcessorEditor> (this), window] (int result)
        {
            if (result == 1 && weakEditor != nullptr)
                weakEditor->saveEnteredName (window->getTextEditorContents ("name"));
        }), true);
}

// Trimming comes first, so " Bass " and "Bass" lead to the same file. A blank name ends the save
// without a message.
void SW1AudioProcessorEditor::saveEnteredName (const juce::String& enteredName)
{
    const auto name = enteredName.trim();
    if (name.isEmpty())
        return;

    if (presetManager.getUserDir().getChildFile (name + ".swpreset").existsAsFile())
    {
        const auto options = juce::MessageBoxOptions()
                                 .withIconType (juce::MessageBoxIconType::QuestionIcon)
                                 .withTitle ("Overwrite preset?")
                                 .withMessage ("A user preset named \"" + name + "\" already exists.\nOverwrite it?")
                                 .withButton ("Overwrite")
                                 .withButton ("Cancel");
        // The name is captured by value because this function has returned long before the answer
        // comes. Nothing is written until then.
        showMessageBox (options, [weakEditor = juce::WeakReference<SW1AudioProcessorEditor> (this), name] (int result)
        {
            if (result == 1 && weakEditor != nullptr)
                weakEditor->saveWithResult (name, true);
        });
        return;
    }

    saveWithResult (name, false);
}

// An empty File from saveAs means failure. Success needs no step here, since the preset box is
// refreshed through the listener callbacks.
void SW1AudioProcessorEditor::saveWithResult (const juce::String& name, bool overwrite)
{
    if (presetManager.saveAs (name, overwrite) == juce::File())
        showSaveFailed();
}

void SW1AudioProcessorEditor::showSaveFailed()
{
    showMessageBox (juce::MessageBoxOptions()
                        .withIconType (juce::MessageBoxIconType::WarningIcon)
                        .withTitle ("Save failed")
                        .withMessage ("Could not write the preset file.")
                        .withButton ("OK"),
                    nullptr);
}

// Saves straight over the current preset only if it is a user preset. With 8 factory presets,
// indices 0 to 7, and -1 for none, go to Save As, which asks for a name; index 8 and up are
// overwritten without a question.
void SW1AudioProcessorEditor::onSaveClicked()
{
    if (presetManager.getCurrentName().isEmpty() || presetManager.getCurrentIndex() < presetManager.getNumFactoryPresets())
    {
        onSaveAsClicked();
        return;
    }
    if (! presetManager.isCurrentFactory())
        saveWithResult (presetManager.getCurrentName(), true);
    else
        showSaveFailed();
}

void SW1AudioProcessorEditor::onDeleteClicked()
{
    // Past this check the index is at least the factory count, so the position computed below
    // can't be negative.
    if (presetManager.getCurrentIndex() < presetManager.getNumFactoryPresets())
    {
        showMessageBox (juce::MessageBoxOptions()
                            .withIconType (juce::MessageBoxIconType::InfoIcon)
                            .withTitle ("Cannot delete")
                            .withMessage ("Factory presets cannot be deleted.")
                            .withButton ("OK"),
                        nullptr);
        return;
    }

    // The file asked about is the one deleted, whatever changes while the box is open.
    const auto position = presetManager.getCurrentIndex() - presetManager.getNumFactoryPresets();
    // User files are counted from 0 after the factory presets: with 8 of those, index 10 is user
    // file 2.
    const auto file = presetManager.getUserFiles()[position];
    const auto options = juce::MessageBoxOptions()
                             .withIconType (juce::MessageBoxIconType::QuestionIcon)
                             .withTitle ("Delete preset?")
                             .withMessage ("Permanently delete \"" + presetManager.getCurrentName() + "\"?")
                             .withButton ("Delete")
                             .withButton ("Cancel");
    showMessageBox (options, [weakEditor = juce::WeakReference<SW1AudioProcessorEditor> (this), file] (int result)
    {
        if (result == 1 && weakEditor != nullptr)
            weakEditor->presetManager.deleteUserPreset (file);
    });
}
