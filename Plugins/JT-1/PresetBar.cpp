/*
 * Shows the manager's preset list and turns clicks into calls on it. The menu mirrors the list
 * position by position, and the manager's current index decides which entry is shown. Loading,
 * saving and deleting happen in the manager, whose two callbacks bring the result back into the
 * menu. Updates from that side are made without notification, so they can't start another load.
 */
#include "PresetBar.h"

PresetBar::PresetBar (PresetManager& presetManager) : manager (presetManager)
{
    for (auto* button : { &prevButton, &nextButton, &saveButton, &deleteButton })
        addAndMakeVisible (button);
    addAndMakeVisible (presetBox);
    presetBox.setTextWhenNothingSelected ("Init");

    rebuildMenu();

    prevButton.onClick = [this] { selectPrevious(); };
    nextButton.onClick = [this] { selectNext(); };
    saveButton.onClick = [this] { showSaveDialog(); };
    deleteButton.onClick = [this] { confirmDelete(); };
    // Runs when the user picks an entry. The item index equals the position in manager.presets, as
    // rebuildMenu adds one item for each preset in order.
    presetBox.onChange = [this]
    {
        if (const auto index = presetBox.getSelectedItemIndex(); index >= 0)
            manager.loadPreset (index);
    };

    // The manager has one slot for each callback, so a second bar on the same manager would take
    // them over.
    manager.onListChanged = [this] { rebuildMenu(); };
    manager.onCurrentChanged = [this] { selectCurrent(); };
    selectCurrent();
}

// The callbacks capture this bar. In the editor the manager belongs to the processor and outlives
// the window, so they must be cleared here.
PresetBar::~PresetBar()
{
    manager.onListChanged = nullptr;
    manager.onCurrentChanged = nullptr;
}

void PresetBar::paint (juce::Graphics& g)
{
    // The limits at 0 keep the rectangle valid while the bar has no size yet.
    const juce::Rectangle<float> area (1.0f, 1.0f, juce::jmax (0.0f, (float) getWidth() - 2.0f), juce::jmax (0.0f, (float) getHeight() - 2.0f));
    g.setColour (juce::Colour (0xff141a26));
    g.fillRoundedRectangle (area, 6.0f);
    g.setColour (juce::Colour (0xff2a3344));
    g.drawRoundedRectangle (area, 6.0f, 1.0f);
}

void PresetBar::resized()
{
    auto area = getLocalBounds().reduced (4, 6);
    prevButton.setBounds (area.removeFromLeft (28));
    area.removeFromLeft (4);
    nextButton.setBounds (area.removeFromLeft (28));
    area.removeFromLeft (8);
    deleteButton.setBounds (area.removeFromRight (60));
    area.removeFromRight (4);
    saveButton.setBounds (area.removeFromRight (60));
    area.removeFromRight (8);
    presetBox.setBounds (area);
}

// Ids are the list position plus 1, as ComboBox reserves id 0. "[F] " marks factory presets in the
// menu only; the preset's name stays as it is. Clearing drops the selection, so it is set again at
// the end.
void PresetBar::rebuildMenu()
{
    presetBox.clear (juce::dontSendNotification);
    for (size_t i = 0; i < manager.presets.size(); ++i)
    {
        const auto& preset = *manager.presets[i];
        presetBox.addItem (preset.kind == PresetManager::Preset::Factory ? "[F] " + preset.name : preset.name, (int) i + 1);
    }
    selectCurrent();
}

void PresetBar::selectCurrent()
{
    if (juce::isPositiveAndBelow (manager.currentIndex, presetBox.getNumItems()))
        presetBox.setSelectedId (manager.currentIndex + 1, juce::dontSendNotification);
    else
        presetBox.setSelectedId (0, juce::dontSendNotification);
}

void PresetBar::selectPrevious()
{
    const auto count = (int) manager.presets.size();
    // Adding count before the modulo avoids a negative result: with 12 presets, index 0 gives (0 +
    // 12 - 1) % 12 = 11. An empty list would divide by zero, hence the test.
    if (count > 0)
        manager.loadPreset ((manager.currentIndex + count - 1) % count);
}

void PresetBar::selectNext()
{
    const auto count = (int) manager.presets.size();
    // Wraps at the end: with 12 presets, index 11 gives 12 % 12 = 0.
    if (count > 0)
        manager.loadPreset ((manager.currentIndex + 1) % count);
}

void PresetBar::showSaveDialog()
{
    // The current preset's name is offered as the default, so confirming it unchanged on a user
    // preset saves over that preset.
    const auto current = juce::isPositiveAndBelow (manager.currentIndex, (int) manager.presets.size())
                             ? manager.presets[(size_t) manager.currentIndex]->name : juce::String ("Init");

    // Not leaked: the final true passed to enterModalState makes JUCE delete the window once it is
    // dismissed, after the callback has run. That is why the callback can still read the text
    // field.
    auto* window = new juce::AlertWindow ("Save preset", "Enter a name for the new preset:", juce::MessageBoxIconType::NoIcon);
    window->addTextEditor ("name", current);
    window->addButton ("Save", 1, juce::KeyPress (juce::KeyPress::returnKey));
    window->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    // The window may outlive the bar; its answer then reaches nobody.
    window->enterModalState (true, juce::ModalCallbackFunction::create (
        [weakBar = juce::WeakReference<PresetBar> (this), window] (int result)
        {
            if (result == 1 && weakBar != nullptr)
                weakBar->saveAs (window->getTextEditorContents ("name"));
        }), true);
}

void PresetBar::saveAs (const juce::String& typedName)
{
    const auto result = manager.saveUserPreset (typedName);
    if (result.failed())
        showFailure ("Could not save preset", result.getErrorMessage());
}

void PresetBar::showFailure (const juce::String& title, const juce::String& message)
{
    showMessageBox (juce::MessageBoxOptions().withIconType (juce::MessageBoxIconType::WarningIcon).withTitle (title)
                                             .withMessage (message).withButton ("OK"),
                    nullptr);
}

void PresetBar::confirmDelete()
{
    // The index may point at no preset, in which case there is nothing to ask about.
    if (! juce::isPositiveAndBelow (manager.currentIndex, (int) manager.presets.size()))
        return;

    const auto& preset = *manager.presets[(size_t) manager.currentIndex];
    if (preset.kind == PresetManager::Preset::Factory)
    {
        showMessageBox (juce::MessageBoxOptions().withIconType (juce::MessageBoxIconType::InfoIcon).withTitle ("Factory preset")
                                                 .withMessage ("Factory presets cannot be deleted.").withButton ("OK"),
                        nullptr);
        return;
    }

    // The file named in the question is the one deleted, whatever is current when the box closes.
    const auto file = preset.file;
    showMessageBox (juce::MessageBoxOptions().withIconType (juce::MessageBoxIconType::QuestionIcon).withTitle ("Delete preset")
                                             .withMessage ("Are you sure you want to delete \"" + preset.name + "\"?")
                                             .withButton ("Delete").withButton ("Cancel"),
                    [weakBar = juce::WeakReference<PresetBar> (this), file] (int result)
                    {
                        // 1 is the first button, "Delete"; any other result leaves the file alone.
                        if (result != 1 || weakBar == nullptr)
                            return;
                        // The manager checks the file against its list again, as the list may have
                        // changed while the box was open.
                        const auto deleted = weakBar->manager.deleteUserPreset (file);
                        if (deleted.failed())
                            weakBar->showFailure ("Could not delete preset", deleted.getErrorMessage());
                    });
}
