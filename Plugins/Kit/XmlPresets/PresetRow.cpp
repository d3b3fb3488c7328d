/*
 * Fills an editor's preset selector, runs its save and delete dialogs, and places and paints the
 * header. The functions keep no state of their own: the lists and the current name come from the
 * manager passed in, and the dialogs call it back after they have returned, provided the owner
 * component still exists. The manager must therefore live at least as long as the owner. Layout
 * and painting both assume a header 70 pixels high, so the two change together.
 */
#include "XmlPresets/PresetRow.h"

namespace PresetRow
{
    void fillPresetCombo (juce::ComboBox& combo, const PresetManager& presets)
    {
        // No notification is sent here or on selection below, so a refill is not mistaken for a
        // choice by the user.
        combo.clear (juce::dontSendNotification);

        // IDs start at 1 because a ComboBox uses 0 for no selection. Headings take none, so an ID
        // is the combined index plus 1: after 3 factory presets the first user preset has ID 4.
        int nextId = 1;
        if (! presets.factoryPresets.empty())
        {
            combo.addSectionHeading ("FACTORY");
            for (const auto& preset : presets.factoryPresets)
                combo.addItem (preset.name, nextId++);
        }
        if (! presets.userPresets.empty())
        {
            combo.addSectionHeading ("USER");
            for (const auto& preset : presets.userPresets)
                combo.addItem (preset.name, nextId++);
        }

        // Going by ID passes over the headings. If no item bears the current name, the selector
        // stays without a selection.
        for (int id = 1; id < nextId; ++id)
            if (combo.getItemText (combo.indexOfItemId (id)) == presets.currentPresetName)
            {
                combo.setSelectedId (id, juce::dontSendNotification);
                return;
            }
    }

    void showSaveDialog (juce::Component& owner, PresetManager& presets)
    {
        auto* window = new juce::AlertWindow ("Save Preset", "Enter a name for the new preset:", juce::MessageBoxIconType::NoIcon);
        window->addTextEditor ("name", presets.currentPresetName, "Preset name:");
        window->addButton ("Save", 1, juce::KeyPress (juce::KeyPress::returnKey));
        window->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

        // The window is not a child of the owner and can outlast it; this pointer turns null when
        // the owner is deleted, and presets is then left alone.
        juce::Component::SafePointer<juce::Component> alive (&owner);
        window->enterModalState (true, juce::ModalCallbackFunction::create ([alive, window, &presets] (int result)
        {
            // enterModalState() is told not to delete the window, since its text is still read
            // here. This pointer frees it on each way out, Cancel included.
            std::unique_ptr<juce::AlertWindow> owned (window);
            if (result != 1 || alive == nullptr)
                return;
            const auto name = window->getTextEditorContents ("name").trim();
            if (name.isNotEmpty())
                presets.saveUserPreset (name);
        }), false);
    }

    void showDeleteDialog (juce::Component& owner, PresetManager& presets)
    {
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

        // A copy, so the answer concerns the preset named in the question whatever is selected by
        // then.
        const auto name = presets.currentPresetName;
        if (name.isEmpty())
            return;

        juce::Component::SafePointer<juce::Component> alive (&owner);
        juce::AlertWindow::showAsync (juce::MessageBoxOptions()
                                          .withIconType (juce::MessageBoxIconType::QuestionIcon)
                                          .withTitle ("Delete Preset")
                                          .withMessage ("Delete user preset \"" + name + "\"?")
                                          .withButton ("Delete")
                                          .withButton ("Cancel")
                                          .withAssociatedComponent (&owner),
                                      [alive, name, &presets] (int result)
                                      {
                                          if (result == 1 && alive != nullptr)
                                              presets.deleteUserPreset (name);
                                      });
    }

    void layOutHeader (const Controls& controls, juce::Rectangle<int> editorBounds, int titleWidth)
    {
        auto header = editorBounds.removeFromTop (70);
        // Takes at most what is left: with 50 pixels remaining and 70 wanted, the control gets 50
        // and those placed after it get no width.
        const auto takeRight = [] (juce::Rectangle<int>& row, int wanted) { return row.removeFromRight (juce::jmin (wanted, row.getWidth())); };

        // The inset leaves 70 - 16 = 54 pixels of height: 38 for the title and 16 for the
        // subtitle.
        auto titleArea = header.removeFromLeft (juce::jmin (titleWidth, header.getWidth())).reduced (24, 8);
        controls.title.setBounds (titleArea.removeFromTop (38));
        controls.subtitle.setBounds (titleArea);

        // Controls are cut off from the right edge, so the order of these calls is their order on
        // screen from right to left. Buttons and gaps use 299 pixels and the selector gets the
        // rest: a header 600 wide is 576 after the inset, which leaves 277.
        auto row = header.reduced (12, 16);
        controls.folder.setBounds (takeRight (row, 70));
        takeRight (row, 6);
        controls.remove.setBounds (takeRight (row, 70));
        takeRight (row, 6);
        controls.save.setBounds (takeRight (row, 70));
        takeRight (row, 10);
        controls.next.setBounds (takeRight (row, 28));
        takeRight (row, 3);
        controls.previous.setBounds (takeRight (row, 28));
        takeRight (row, 8);
        controls.presets.setBounds (row);
    }

    void paintBackgroundAndHeader (juce::Graphics& g, int editorWidth, int editorHeight, int titleWidth)
    {
        const auto w = (float) editorWidth, h = (float) editorHeight;
        // Both points share the same x, so the colour changes only from top to bottom.
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff141a23), w / 2.0f, 0.0f, juce::Colour (0xff060a10), w / 2.0f, h, false));
        g.fillAll();

        g.setColour (juce::Colour (0xff0c1118));
        g.fillRect (0.0f, 0.0f, w, juce::jmin (h, 70.0f));
        g.setColour (juce::Colour (0xff2a3f5c));
        g.fillRect (0.0f, 70.0f, w, 1.0f);
        g.setColour (juce::Colour (0x554d9eff));
        g.fillRect (0.0f, 71.0f, w, 1.0f);

        const auto underlineEnd = (float) titleWidth;
        // The end colour is the start colour with zero alpha, so the line fades out without
        // changing hue. It starts at 24, the title's inset; with a titleWidth of 300 it runs to
        // 304 but is fully transparent from 300.
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff4d9eff), 24.0f, 60.0f, juce::Colour (0x004d9eff), underlineEnd, 60.0f, false));
        g.fillRect (24.0f, 58.0f, underlineEnd - 20.0f, 1.5f);
    }

    void revealFolder (const juce::File& folder)
    {
        juce::ChildProcess opener;
        // Returns without waiting for the file manager, which keeps running after opener is
        // destroyed.
        opener.start (juce::StringArray { "xdg-open", folder.getFullPathName() }, 0);
    }
}
