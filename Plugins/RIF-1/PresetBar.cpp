/*
 * Offers factory and user presets in one combo, with buttons to step, save, delete and reset. User
 * actions go to the preset manager, and its callbacks make the bar rebuild the combo from the
 * manager's lists and current name. Items are numbered from 1 across both groups, and selecting an
 * item relies on that numbering matching the manager's combined name list.
 */
#include "PresetBar.h"

#include "BarDialogs.h"

namespace RIF1
{
    PresetBar::PresetBar (PresetManager& manager) : presetManager (manager)
    {
        presetBox.setTextWhenNothingSelected ("Preset");
        presetBox.setJustificationType (juce::Justification::centred);
        addAndMakeVisible (presetBox);
        for (auto* button : { &prevButton, &nextButton, &saveButton, &deleteButton, &initButton })
            addAndMakeVisible (button);

        presetBox.onChange = [this]
        {
            const auto id = presetBox.getSelectedId();
            if (rebuilding || id <= 0)
                return;
            // Turning the id back into a name works only while getAllPresetNames() returns the
            // order used in rebuildCombo(): factory names first, then user names. The range check
            // covers a list that has become shorter since the combo was filled.
            const auto names = presetManager.getAllPresetNames();
            if (id - 1 < names.size())
                presetManager.loadPreset (names[id - 1]);
        };
        prevButton.onClick = [this] { step (-1); };
        nextButton.onClick = [this] { step (1); };
        saveButton.onClick = [this] { showSaveDialog(); };
        deleteButton.onClick = [this] { showDeleteDialog(); };
        initButton.onClick = [this] { presetManager.resetToInit(); };

        rebuildCombo();
        presetManager.onListChanged = [this] { rebuildCombo(); };
        presetManager.onPresetLoaded = [this] { rebuildCombo(); };
    }

    PresetBar::~PresetBar()
    {
        // The manager is held by reference and may outlive the bar, so the callbacks that capture
        // the bar are removed here.
        presetManager.onListChanged = nullptr;
        presetManager.onPresetLoaded = nullptr;
    }

    void PresetBar::rebuildCombo()
    {
        // While the flag is set, onChange ignores the combo, so refilling it cannot load a preset.
        // Restoring the earlier value keeps the guard up when rebuilds are nested.
        const auto wasRebuilding = rebuilding;
        rebuilding = true;
        presetBox.clear (juce::dontSendNotification);

        // Preset names are read under the pattern library's lock, so that one lock covers both;
        // the names and the selection belong to the same state.
        const juce::ScopedLock scope (presetManager.patternManager.getLock());
        const auto factoryNames = presetManager.getFactoryPresetNames();
        const auto userNames = presetManager.userPresets;
        // Headings and separators take no id, so numbering runs on across the groups. With three
        // factory and two user presets, the ids are 1 to 3 and 4 to 5.
        int id = 1;
        if (! factoryNames.isEmpty())
        {
            presetBox.addSectionHeading ("Factory");
            for (const auto& name : factoryNames)
                presetBox.addItem (name, id++);
        }
        if (! userNames.isEmpty())
        {
            presetBox.addSeparator();
            presetBox.addSectionHeading ("User");
            for (const auto& name : userNames)
                presetBox.addItem (name, id++);
        }

        // Joined in the same order as the items were added, so index + 1 is the item's id. If a
        // name were in both groups, the factory item would be selected, as indexOf() returns the
        // first match.
        auto all = factoryNames;
        all.addArray (userNames);
        const auto index = all.indexOf (presetManager.currentPreset);
        if (index >= 0)
            presetBox.setSelectedId (index + 1, juce::dontSendNotification);
        else
            presetBox.setText (presetManager.currentPreset, juce::dontSendNotification);

        rebuilding = wasRebuilding;
    }

    void PresetBar::step (int delta)
    {
        const auto size = presetManager.getAllPresetNames().size();
        if (size == 0)
            return;

        const auto current = presetManager.getCurrentIndex();
        // Stepping wraps at both ends. With five presets, back from index 0 gives 4 and forward
        // from 4 gives (4 + 1) % 5 = 0. An index of -1 would go to the last preset backwards and
        // to the first one forwards.
        if (delta < 0)
            presetManager.loadPresetByIndex (current <= 0 ? size - 1 : current - 1);
        else
            presetManager.loadPresetByIndex ((current + 1) % size);
    }

    void PresetBar::showSaveDialog()
    {
        // A factory name would be refused on saving, so the prompt starts with a neutral one
        // instead. A user preset offers its own name, ready to be saved again.
        const auto startText = presetManager.isFactoryPreset (presetManager.currentPreset) ? juce::String ("My Arp")
                                                                                             : presetManager.currentPreset;
        openDialog = BarDialogs::showNamePrompt (*this, "Save Preset", "Enter a name for this arpeggio:", startText, "Save",
                                                 [this] (juce::String name)
        {
            // The check runs on the name finally entered, because the text can be changed to a
            // factory name in the prompt. Nothing is saved in that case.
            if (presetManager.isFactoryPreset (name))
            {
                BarDialogs::showNotice (juce::MessageBoxIconType::WarningIcon, "Reserved Name",
                                        "\"" + name + "\" is a factory preset. Choose a different name.");
                return;
            }
            presetManager.saveUserPreset (name);
        });
    }

    void PresetBar::showDeleteDialog()
    {
        const auto name = presetManager.currentPreset;
        // Only names in the user list get as far as the confirmation.
        if (! presetManager.userPresets.contains (name))
        {
            BarDialogs::showNotice (juce::MessageBoxIconType::InfoIcon, "Delete Preset", "Factory presets cannot be deleted.");
            return;
        }

        // The callback runs after this method has returned, so it holds its own copy of the name
        // and deletes the preset the question named, whatever is current by then.
        BarDialogs::askToConfirm (*this, "Delete Preset", "Delete user preset \"" + name + "\"?", "Delete",
                                  [this, name] { presetManager.deleteUserPreset (name); });
    }

    void PresetBar::paint (juce::Graphics& g)
    {
        BarDialogs::paintBar (g, getLocalBounds().toFloat().reduced (1.0f), juce::Colour (0xff232a35), juce::Colour (0xff14181f),
                              juce::Colour (0xff343d4b));
    }

    void PresetBar::resized()
    {
        // The buttons take fixed widths and the combo fills what remains: 32 pixels go on the left
        // and 216 on the right, gaps included. Each cut from the right lands further in, which
        // puts Save, Delete, Init and next in that order from left to right.
        auto area = getLocalBounds().reduced (6);
        prevButton.setBounds (area.removeFromLeft (28));
        area.removeFromLeft (4);
        nextButton.setBounds (area.removeFromRight (28));
        area.removeFromRight (10);
        initButton.setBounds (area.removeFromRight (52));
        area.removeFromRight (4);
        deleteButton.setBounds (area.removeFromRight (52));
        area.removeFromRight (4);
        saveButton.setBounds (area.removeFromRight (56));
        area.removeFromRight (10);
        presetBox.setBounds (area);
    }
}
