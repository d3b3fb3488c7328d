/*
 * Shows the manager's presets in a selector and turns clicks into calls on the manager, which
 * holds the lists and the current name. Changes come back through the manager's two callbacks, and
 * both lead to rebuildCombo(), so the selector is refilled from the manager and not patched in
 * place. Saving and deleting ask first in an asynchronous window, then change the files, rescan
 * the user presets and announce the new list. The manager is held by reference and must outlive
 * the bar.
 */
#include "TablePresets/PresetBar.h"

#include "PresetFiles.h"

PresetBar::PresetBar (PresetManager& manager)
    : presetManager (manager)
{
    addAndMakeVisible (presetCombo);
    presetCombo.setTextWhenNothingSelected ("Preset");
    presetCombo.setJustificationType (juce::Justification::centred);

    // Item ids are list positions plus one, as rebuildCombo() assigns them. The names are fetched
    // anew at each change, and the bounds check covers a list that has become shorter since the
    // selector was filled.
    presetCombo.onChange = [this]
    {
        const auto id = presetCombo.getSelectedId();
        // An id of 0 means that no item is selected, as when the selector shows a name that is in
        // neither list.
        if (updatingCombo || id <= 0)
            return;

        const auto names = presetManager.getCombinedNames();
        if (id - 1 < names.size())
            presetManager.loadPreset (names[id - 1]);
    };

    prevButton.onClick = [this] { selectPrevious(); };
    nextButton.onClick = [this] { selectNext(); };
    // Loads by name, not by position. deleteUserPreset() falls back to the same name, so the two
    // must change together.
    initButton.onClick = [this] { presetManager.loadPreset ("Init"); };
    saveButton.onClick = [this] { showSaveDialog(); };
    deleteButton.onClick = [this] { showDeleteDialog(); };

    for (auto* button : { &prevButton, &nextButton, &saveButton, &deleteButton, &initButton })
        addAndMakeVisible (button);

    rebuildCombo();

    presetManager.onPresetListChanged = [this] { rebuildCombo(); };
    presetManager.onCurrentPresetChanged = [this] { rebuildCombo(); };
}

PresetBar::~PresetBar()
{
    // Both callbacks capture this bar; left in place, they would call into a destroyed object at
    // the manager's next change.
    presetManager.onPresetListChanged = nullptr;
    presetManager.onCurrentPresetChanged = nullptr;
}

void PresetBar::paint (juce::Graphics& g)
{
    auto bounds = getLocalBounds().toFloat();
    // One pixel is taken off each side so that the outline, drawn centred on the edge, is not
    // clipped. The limit at zero keeps a tiny bar from getting a negative size.
    bounds = bounds.withSizeKeepingCentre (juce::jmax (bounds.getWidth() - 2.0f, 0.0f), juce::jmax (bounds.getHeight() - 2.0f, 0.0f));

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff232a35), bounds.getCentreX(), bounds.getY(),
                                             juce::Colour (0xff14181f), bounds.getCentreX(), bounds.getBottom(), false));
    g.fillRoundedRectangle (bounds, 6.0f);

    g.setColour (juce::Colour (0xff343d4b));
    g.drawRoundedRectangle (bounds, 6.0f, 1.0f);
}

void PresetBar::resized()
{
    auto area = getLocalBounds();
    area = area.withSizeKeepingCentre (juce::jmax (area.getWidth() - 12, 0), juce::jmax (area.getHeight() - 12, 0));

    // Hands out widths from the left, never more than is left. The row needs 462 pixels plus the
    // 12 of margin; in a bar 300 wide, 288 remain, the first three controls and their gaps use
    // 284, and "Save" and those after it get no width.
    const auto take = [&area] (int width) { return area.removeFromLeft (juce::jmin (width, area.getWidth())); };

    prevButton.setBounds (take (28));
    take (4);
    presetCombo.setBounds (take (220));
    take (4);
    nextButton.setBounds (take (28));
    take (10);
    saveButton.setBounds (take (56));
    take (4);
    deleteButton.setBounds (take (52));
    take (4);
    initButton.setBounds (take (52));
}

void PresetBar::rebuildCombo()
{
    const juce::ScopedValueSetter<bool> rebuilding (updatingCombo, true);

    presetCombo.clear (juce::dontSendNotification);

    // Ids run on from the factory section into the user section, because onChange uses id - 1 as
    // an index into getCombinedNames(). With 3 factory and 2 user presets, the first user preset
    // has id 4 and must be at index 3 there. Headings and separators take no id.
    int itemId = 1;
    if (! presetManager.factoryPresets.isEmpty())
    {
        presetCombo.addSectionHeading ("Factory");
        for (const auto& preset : presetManager.factoryPresets)
            presetCombo.addItem (preset.name, itemId++);
    }

    if (! presetManager.userPresetNames.isEmpty())
    {
        presetCombo.addSeparator();
        presetCombo.addSectionHeading ("User");
        for (const auto& name : presetManager.userPresetNames)
            presetCombo.addItem (name, itemId++);
    }

    const auto currentIndex = presetManager.getCurrentIndex();
    // A current name without a list position is still shown, as plain text.
    if (currentIndex >= 0)
        presetCombo.setSelectedId (currentIndex + 1, juce::dontSendNotification);
    else
        presetCombo.setText (presetManager.getCurrentPresetName(), juce::dontSendNotification);
}

void PresetBar::selectPrevious()
{
    const auto size = presetManager.getCombinedNames().size();
    if (size == 0)
        return;

    const auto current = presetManager.getCurrentIndex();
    // Both the first preset and "not in the list" wrap to the end: of 5 presets, index 0 or -1
    // leads to 4, and 3 leads to 2.
    presetManager.loadPresetByIndex (current <= 0 ? size - 1 : current - 1);
}

void PresetBar::selectNext()
{
    const auto size = presetManager.getCombinedNames().size();
    if (size == 0)
        return;

    // An index of -1 gives 0, the first preset; the last of 5 gives 5 % 5, also 0.
    presetManager.loadPresetByIndex ((presetManager.getCurrentIndex() + 1) % size);
}

void PresetBar::showSaveDialog()
{
    const auto current = presetManager.getCurrentPresetName();

    // Plug-ins run no modal loop: the window reports its result through a callback.
    auto* window = new juce::AlertWindow ("Save Preset", "Enter a name for this preset:", juce::MessageBoxIconType::NoIcon, this);
    // saveAs() refuses factory names, so a neutral name is suggested when a factory preset is
    // current.
    window->addTextEditor ("name", presetManager.isFactoryPresetName (current) ? juce::String ("My Preset") : current, "Name");
    window->addButton ("Save", 1, juce::KeyPress (juce::KeyPress::returnKey));
    window->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    // The final true makes JUCE delete the window once it is dismissed, after the callback has
    // run, so the callback can still read the text field. The bar may be gone by then if the
    // editor was closed, hence the weak reference.
    window->enterModalState (true, juce::ModalCallbackFunction::create (
        [weakBar = juce::WeakReference<PresetBar> (this), window] (int result)
        {
            if (result == 1 && weakBar != nullptr)
                weakBar->saveAs (window->getTextEditorContents ("name"));
        }), true);
}

void PresetBar::saveAs (const juce::String& typedName)
{
    const auto trimmed = typedName.trim();
    if (trimmed.isEmpty())
        return;

    if (presetManager.isFactoryPresetName (trimmed))
    {
        showMessageBox (juce::MessageBoxOptions().withIconType (juce::MessageBoxIconType::WarningIcon)
                                                 .withTitle ("Reserved Name")
                                                 .withMessage ("\"" + trimmed + "\" is a factory preset. Choose a different name.")
                                                 .withButton ("OK")
                                                 .withAssociatedComponent (this),
                        nullptr);
        return;
    }

    // A name is a file name: path separators become underscores, so it
    // never names a file outside the preset folder.
    const auto name = PresetFiles::toPlainFileName (trimmed);

    // On failure the list and the current name stay as they were.
    const auto written = presetManager.writeUserPreset (name);
    if (written.failed())
    {
        showMessageBox (juce::MessageBoxOptions().withIconType (juce::MessageBoxIconType::WarningIcon)
                                                 .withTitle ("Save Preset")
                                                 .withMessage ("The preset could not be saved.\n" + written.getErrorMessage())
                                                 .withButton ("OK")
                                                 .withAssociatedComponent (this),
                        nullptr);
        return;
    }

    // The rescan comes first so that the new name is in the user list when the selector is rebuilt
    // and looks up its position.
    presetManager.rescanUserPresets();
    presetManager.setCurrentPresetName (name);
    if (presetManager.onPresetListChanged)
        presetManager.onPresetListChanged();
}

void PresetBar::showDeleteDialog()
{
    const auto name = presetManager.getCurrentPresetName();

    // Only a name in the user list goes on to the question; the current name may also be in
    // neither list.
    if (! presetManager.userPresetNames.contains (name))
    {
        showMessageBox (juce::MessageBoxOptions().withIconType (juce::MessageBoxIconType::InfoIcon)
                                                 .withTitle ("Delete Preset")
                                                 .withMessage ("Factory presets cannot be deleted.")
                                                 .withButton ("OK")
                                                 .withAssociatedComponent (this),
                        nullptr);
        return;
    }

    // The name is copied into the callback, so the preset named in the question is the one
    // deleted, even if another is loaded while the box is open.
    showMessageBox (juce::MessageBoxOptions().withIconType (juce::MessageBoxIconType::QuestionIcon)
                                             .withTitle ("Delete Preset")
                                             .withMessage ("Delete user preset \"" + name + "\"?")
                                             .withButton ("Delete")
                                             .withButton ("Cancel")
                                             .withAssociatedComponent (this),
                    [weakBar = juce::WeakReference<PresetBar> (this), name] (int result)
                    {
                        if (result == 1 && weakBar != nullptr)
                            weakBar->deleteUserPreset (name);
                    });
}

void PresetBar::deleteUserPreset (const juce::String& name)
{
    presetManager.deleteUserPresetFile (name);   // a failed deletion shows in the list, which still holds it
    presetManager.rescanUserPresets();

    // A different preset loaded while the question was open stays current.
    if (presetManager.getCurrentPresetName() == name)
        presetManager.setCurrentPresetName ("Init");

    // Calling an empty std::function throws, so each callback is tested before use.
    if (presetManager.onPresetListChanged)
        presetManager.onPresetListChanged();
    if (presetManager.onCurrentPresetChanged)
        presetManager.onCurrentPresetChanged();
}
