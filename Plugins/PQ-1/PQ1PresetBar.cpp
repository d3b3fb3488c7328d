/*
 * Shows the kits in a combo box and lets the user step through, save, delete and reset them,
 * leaving the kits themselves to the PresetManager. User actions go to the manager, and its two
 * callbacks come back to rebuildCombo, which refills the box from the manager's lists. A suppress
 * flag keeps that refill from being taken for a choice. The save and delete dialogs are
 * asynchronous, so their work is split into a method that asks and methods that act on the answer.
 */
#include "PQ1PresetBar.h"

namespace PQ1
{
    PresetBar::PresetBar (PresetManager& kitManager) : manager (kitManager)
    {
        addAndMakeVisible (presetCombo);
        presetCombo.setTextWhenNothingSelected ("Kit");
        presetCombo.setJustificationType (juce::Justification::centred);
        presetCombo.onChange = [this] { comboChanged(); };

        for (auto* button : { &prevButton, &nextButton, &saveButton, &deleteButton, &initButton })
            addAndMakeVisible (button);

        prevButton.onClick = [this] { stepBackward(); };
        nextButton.onClick = [this] { stepForward(); };
        initButton.onClick = [this] { manager.resetToInit(); };
        saveButton.onClick = [this] { showSaveDialog(); };
        deleteButton.onClick = [this] { showDeleteDialog(); };

        rebuildCombo();
        // Each callback is a single slot that this bar takes over. A change of the current kit
        // also refills the whole list.
        manager.onPresetListChanged = [this] { rebuildCombo(); };
        manager.onCurrentPresetChanged = [this] { rebuildCombo(); };
    }

    PresetBar::~PresetBar()
    {
        // The callbacks hold a bare this, so they must be gone before the bar is. The manager
        // therefore has to outlive the bar.
        manager.onPresetListChanged = nullptr;
        manager.onCurrentPresetChanged = nullptr;
    }

    void PresetBar::rebuildCombo()
    {
        // The earlier value is put back at the end, instead of plain false, so a refill inside an
        // already suppressed stretch does not lift the suppression.
        const auto wasSuppressed = suppressComboChange;
        suppressComboChange = true;

        presetCombo.clear (juce::dontSendNotification);
        // Ids start at 1 because a ComboBox uses 0 for no selection. Headings and separators take
        // no id, so id - 1 is the position in getAllPresetNames, provided that lists factory names
        // first and user kits after them. With three factory names the first user kit has id 4 and
        // position 3.
        int id = 1;
        presetCombo.addSectionHeading ("Factory");
        for (const auto& name : PresetManager::getFactoryPresetNames())
            presetCombo.addItem (name, id++);
        if (! manager.userPresetNames.isEmpty())
        {
            presetCombo.addSeparator();
            presetCombo.addSectionHeading ("User Kits");
            for (const auto& name : manager.userPresetNames)
                presetCombo.addItem (name, id++);
        }

        const auto current = manager.getCurrentPresetName();
        const auto position = manager.getAllPresetNames().indexOf (current);
        // A current name that is in no list is still shown, as plain text with nothing selected.
        if (position >= 0)
            presetCombo.setSelectedId (position + 1, juce::dontSendNotification);
        else
            presetCombo.setText (current, juce::dontSendNotification);

        suppressComboChange = wasSuppressed;
    }

    void PresetBar::comboChanged()
    {
        if (suppressComboChange)
            return;
        const auto id = presetCombo.getSelectedId();
        // Text without a matching item has id 0 and loads nothing.
        if (id < 1)
            return;
        // The names are fetched afresh, so the id is checked against the list as it is now.
        const auto names = manager.getAllPresetNames();
        if (id - 1 < names.size())
            manager.loadPreset (names[id - 1]);
    }

    void PresetBar::stepBackward()
    {
        const auto count = manager.getAllPresetNames().size();
        const auto current = manager.getCurrentIndex();
        // The first kit, or an index below 0, wraps to the last: with five kits 0 goes to 4, and 3
        // goes to 2.
        manager.loadPresetByIndex (current < 1 ? count - 1 : current - 1);
    }

    void PresetBar::stepForward()
    {
        const auto count = manager.getAllPresetNames().size();
        const auto current = manager.getCurrentIndex();
        // The last kit wraps to the first, 4 to 0 with five kits, and an index of -1 also leads to
        // 0.
        manager.loadPresetByIndex ((current + 1) % count);
    }

    juce::String PresetBar::proposedSaveName() const
    {
        const auto current = manager.getCurrentPresetName();
        // A factory name would be refused as reserved by saveKitNamed, so a neutral one is offered
        // in its place.
        return manager.isFactoryPreset (current) ? juce::String ("My Kit") : current;
    }

    void PresetBar::showSaveDialog()
    {
        saveDialog = std::make_unique<juce::AlertWindow> ("Save Kit", "Enter a name for this drum kit:",
                                                          juce::MessageBoxIconType::NoIcon);
        saveDialog->addTextEditor ("name", proposedSaveName(), "Name");
        // The numbers are the results that answerSaveDialog receives: only 1 saves. Return and
        // Escape press the two buttons.
        saveDialog->addButton ("Save", 1, juce::KeyPress (juce::KeyPress::returnKey));
        saveDialog->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

        // The bar owns the dialog, so an answer never outlives it.
        saveDialog->enterModalState (true, juce::ModalCallbackFunction::create (
            [safeThis = juce::Component::SafePointer<PresetBar> (this)] (int result)
            {
                // The pointer turns null if the bar is deleted first, and the answer is then
                // dropped.
                if (safeThis != nullptr)
                    safeThis->answerSaveDialog (result);
            }), false);
    }

    void PresetBar::answerSaveDialog (int result)
    {
        // The text must be read before the next statement moves the dialog away.
        const auto typed = saveDialog != nullptr && saveDialog->getTextEditor ("name") != nullptr
                               ? saveDialog->getTextEditorContents ("name") : juce::String();
        // This runs inside the dialog's own modal callback, so the dialog must not be deleted yet.
        // The empty lambda carries it to a later message and destroys it there. A shared_ptr is
        // used because callAsync takes a std::function, which needs a copyable capture. Cancel
        // passes through here as well.
        juce::MessageManager::callAsync ([dialog = std::shared_ptr<juce::AlertWindow> (std::move (saveDialog))] {});
        if (result != 1)
            return;

        juce::String failure;
        // Trimmed as in saveKitNamed, so the messages quote the name that was really tried.
        const auto name = typed.trim();
        switch (saveKitNamed (typed, failure))
        {
            case SaveOutcome::reserved:
                juce::AlertWindow::showAsync (juce::MessageBoxOptions()
                                                  .withIconType (juce::MessageBoxIconType::WarningIcon)
                                                  .withTitle ("Reserved Name")
                                                  .withMessage ("\"" + name + "\" is a factory preset. Choose a different name.")
                                                  .withButton ("OK"), nullptr);
                break;
            case SaveOutcome::failed:
                juce::AlertWindow::showAsync (juce::MessageBoxOptions()
                                                  .withIconType (juce::MessageBoxIconType::WarningIcon)
                                                  .withTitle ("Save Kit")
                                                  .withMessage ("The kit \"" + name + "\" could not be saved: " + failure)
                                                  .withButton ("OK"), nullptr);
                break;
            // A blank name closes the dialog without a message, just as a successful save does.
            case SaveOutcome::nothing:
            case SaveOutcome::saved:
                break;
        }
    }

    // Blank and reserved names are turned away before anything is written. The failure text is set
    // only when the outcome is failed.
    PresetBar::SaveOutcome PresetBar::saveKitNamed (const juce::String& typedName, juce::String& failure)
    {
        const auto name = typedName.trim();
        if (name.isEmpty())
            return SaveOutcome::nothing;
        if (manager.isFactoryPreset (name))
            return SaveOutcome::reserved;

        // The manager lists the kit and makes it current only once it is written.
        const auto written = manager.saveUserKit (name);
        if (written.failed())
        {
            failure = written.getErrorMessage();
            return SaveOutcome::failed;
        }
        return SaveOutcome::saved;
    }

    void PresetBar::showDeleteDialog()
    {
        const auto name = manager.getCurrentPresetName();
        // Asks for membership in the user list, so whatever else is current ends here with nothing
        // deleted.
        if (! manager.userPresetNames.contains (name))
        {
            juce::AlertWindow::showAsync (juce::MessageBoxOptions()
                                              .withIconType (juce::MessageBoxIconType::InfoIcon)
                                              .withTitle ("Delete Kit")
                                              .withMessage ("Factory presets cannot be deleted.")
                                              .withButton ("OK"), nullptr);
            return;
        }

        juce::AlertWindow::showAsync (juce::MessageBoxOptions()
                                          .withIconType (juce::MessageBoxIconType::QuestionIcon)
                                          .withTitle ("Delete Kit")
                                          .withMessage ("Delete user kit \"" + name + "\"?")
                                          .withButton ("Delete")
                                          .withButton ("Cancel"),
                                      [safeThis = juce::Component::SafePointer<PresetBar> (this), name] (int result)
                                      {
                                          // The name was copied when the question was asked, so
                                          // the answer applies to that kit even if another has
                                          // become current meanwhile.
                                          if (result == 1 && safeThis != nullptr)
                                              safeThis->deleteKitNamed (name);
                                      });
    }

    // The order matters: the file goes first, so that the rescan no longer finds it, and the
    // listeners are called last, when list and current name agree again.
    void PresetBar::deleteKitNamed (const juce::String& name)
    {
        const auto file = manager.fileForPresetName (name);
        if (file.existsAsFile())
            file.deleteFile();
        manager.rescanUserPresets();
        // Only the name is changed to Init here; unlike the Init button, this does not call
        // resetToInit.
        if (manager.getCurrentPresetName() == name)
            manager.setCurrentPresetName ("Init");
        if (manager.onPresetListChanged)
            manager.onPresetListChanged();
        if (manager.onCurrentPresetChanged)
            manager.onCurrentPresetChanged();
    }

    void PresetBar::resized()
    {
        // Parts are cut from the left, each limited to what remains. Everything fits from a width
        // of 494. At 400 the row is 388 wide, so Delete gets 14 pixels and Init none.
        auto row = getLocalBounds().reduced (6);
        const auto take = [&row] (juce::Component& component, int width)
        {
            component.setBounds (row.removeFromLeft (juce::jmin (width, row.getWidth())));
        };
        const auto gap = [&row] (int width) { row.removeFromLeft (juce::jmin (width, row.getWidth())); };

        take (prevButton, 28);
        gap (4);
        take (presetCombo, 240);
        gap (4);
        take (nextButton, 28);
        gap (10);
        take (saveButton, 56);
        gap (4);
        take (deleteButton, 52);
        gap (4);
        take (initButton, 52);
    }

    void PresetBar::paint (juce::Graphics& g)
    {
        // Inset by a pixel so the border is not cut off at the component's edge, and held at zero
        // size when the bar is tiny.
        const auto inner = juce::Rectangle<float> (1.0f, 1.0f, juce::jmax (0.0f, (float) getWidth() - 2.0f),
                                                   juce::jmax (0.0f, (float) getHeight() - 2.0f));
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff232a35), inner.getCentreX(), inner.getY(),
                                                 juce::Colour (0xff14181f), inner.getCentreX(), inner.getBottom(), false));
        g.fillRoundedRectangle (inner, 6.0f);
        g.setColour (juce::Colour (0xff343d4b));
        g.drawRoundedRectangle (inner, 6.0f, 1.0f);
    }
}
