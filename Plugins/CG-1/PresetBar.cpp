/*
 * Connects the preset box, the buttons and the dialogs to the preset manager. Clicks only call the
 * manager or open a dialog; the box is not updated by the click handlers but by the manager's
 * change message, which leads to refreshList(). The manager's current name is thus the one source
 * of what is shown and of where the previous and next steps start. One pointer holds the latest
 * dialog, and its result is acted on only while the bar still exists and still owns that window.
 */
#include "PresetBar.h"

#include "VelourColours.h"

namespace CG1
{
    // The manager must outlive the bar, because the destructor still unregisters from it.
    PresetBar::PresetBar (PresetManager& manager)
        : presetManager (manager)
    {
        // The text holds bytes beyond ASCII, which a juce::String must be told to read as UTF-8.
        presetBox.setTextWhenNothingSelected (juce::String::fromUTF8 (noSelectionText));
        presetBox.onChange = [this] { presetBoxChanged(); };

        prevButton.onClick = [this] { selectPrevious(); };
        nextButton.onClick = [this] { selectNext(); };
        saveButton.onClick = [this] { save(); };
        saveAsButton.onClick = [this] { showSaveAsDialog(); };
        deleteButton.onClick = [this] { showDeleteDialog(); };
        initButton.onClick = [this] { init(); };

        for (auto* child : std::initializer_list<juce::Component*> { &presetBox, &prevButton, &nextButton, &saveButton,
                                                                     &saveAsButton, &deleteButton, &initButton })
            addAndMakeVisible (child);

        presetManager.addChangeListener (this);
        // Fills the box at once, since change messages come only with later changes. Asking for
        // the names may also write the factory presets.
        refreshList();
    }

    PresetBar::~PresetBar()
    {
        presetManager.removeChangeListener (this);
        dialog.reset();
    }

    void PresetBar::refreshList()
    {
        // Silent, here and in setText() below: a notification would reach presetBoxChanged() and
        // could load a preset merely because the list was rebuilt.
        presetBox.clear (juce::dontSendNotification);

        // Ids start at 1 because a ComboBox reserves 0 for no selection.
        int itemId = 1;
        for (const auto& name : presetManager.getPresetNames())
            presetBox.addItem (name, itemId++);

        const auto& current = presetManager.getCurrentPresetName();
        // The name need not be in the list: after init() the box can show "Init" without a file of
        // that name.
        if (current.isNotEmpty())
            presetBox.setText (current, juce::dontSendNotification);
    }

    void PresetBar::presetBoxChanged()
    {
        const auto text = presetBox.getText();
        // Choosing the preset that is already current does not load it again, so edited settings
        // stay as they are.
        if (text.isNotEmpty() && text != presetManager.getCurrentPresetName())
            presetManager.loadPreset (text);
    }

    void PresetBar::selectPrevious()
    {
        const auto names = presetManager.getPresetNames();
        if (names.isEmpty())
            return;

        const auto index = names.indexOf (presetManager.getCurrentPresetName());
        // Wraps to the end from the first preset and also when the current name is not in the
        // list: with six names, index 3 gives 2, while 0 and -1 both give 5.
        presetManager.loadPreset (index > 0 ? names[index - 1] : names[names.size() - 1]);
    }

    void PresetBar::selectNext()
    {
        const auto names = presetManager.getPresetNames();
        if (names.isEmpty())
            return;

        const auto index = names.indexOf (presetManager.getCurrentPresetName());
        // The modulo wraps from the end to the start: with six names, index 5 gives 6 % 6 = 0. An
        // unlisted current name starts at the first preset.
        presetManager.loadPreset (index >= 0 ? names[(index + 1) % names.size()] : names[0]);
    }

    void PresetBar::save()
    {
        const auto current = presetManager.getCurrentPresetName();
        // Writes over the current preset without asking. After init() the current name is "Init",
        // so this saves a preset of that name.
        if (current.isNotEmpty())
            saveAs (current);
        else
            showSaveAsDialog();
    }

    void PresetBar::saveAs (const juce::String& name)
    {
        const auto result = presetManager.savePreset (name);
        if (result.wasOk())
            return;

        // A failed write is said, never shown as saved.
        auto notice = std::make_unique<juce::AlertWindow> ("Save Preset",
                                                           "The preset could not be saved. " + result.getErrorMessage(),
                                                           juce::MessageBoxIconType::WarningIcon, this);
        notice->addButton ("OK", 0, juce::KeyPress (juce::KeyPress::returnKey));
        openDialog (std::move (notice), {});
    }

    void PresetBar::showSaveAsDialog()
    {
        auto window = std::make_unique<juce::AlertWindow> ("Save Preset", "Enter a name:", juce::MessageBoxIconType::NoIcon);
        window->addTextEditor ("name", presetManager.getCurrentPresetName());
        window->addButton ("OK", 1, juce::KeyPress (juce::KeyPress::returnKey));
        window->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

        // Fetched before the window is moved away. The window owns the editor, and openDialog()
        // runs the callback only while the bar still holds that window, so the pointer is valid
        // there.
        auto* nameEditor = window->getTextEditor ("name");
        openDialog (std::move (window), [this, nameEditor] (int result)
        {
            // A copy, which matters when saving fails: saveAs() then opens a notice in place of
            // this window, and the editor is destroyed with it.
            const auto name = nameEditor->getText().trim();
            if (result == 1 && name.isNotEmpty())
                saveAs (name);
        });
    }

    void PresetBar::showDeleteDialog()
    {
        // Copied and captured by value, so the preset deleted is the one named in the question
        // even if the current one changes meanwhile.
        const auto name = presetManager.getCurrentPresetName();
        if (name.isEmpty())
            return;

        auto window = std::make_unique<juce::AlertWindow> ("Delete Preset", "Delete \"" + name + "\"?",
                                                           juce::MessageBoxIconType::QuestionIcon, this);
        window->setLookAndFeel (&getLookAndFeel());
        window->addButton ("Delete", 1, juce::KeyPress (juce::KeyPress::returnKey));
        window->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

        openDialog (std::move (window), [this, name] (int result)
        {
            if (result == 1)
                presetManager.deletePreset (name);
        });
    }

    void PresetBar::init()
    {
        presetManager.resetToDefaults();
    }

    juce::AlertWindow* PresetBar::getOpenDialog() const noexcept
    {
        // A dismissed dialog is hidden but stays owned until the next one replaces it, so a
        // non-null pointer alone does not mean that a dialog is open.
        return dialog != nullptr && dialog->isCurrentlyModal() ? dialog.get() : nullptr;
    }

    void PresetBar::openDialog (std::unique_ptr<juce::AlertWindow> window, std::function<void (int)> onResult)
    {
        // Asynchronous: the bar owns the window, so closing the editor while a
        // dialog is open takes the dialog with it and no callback runs.
        dialog = std::move (window);
        juce::Component::SafePointer<PresetBar> safeThis (this);
        auto* shown = dialog.get();

        shown->enterModalState (true, juce::ModalCallbackFunction::create ([safeThis, shown, onResult] (int result)
        {
            // The result arrives later, when the bar may be gone or another dialog may have
            // replaced this one; shown is only compared until that is ruled out.
            if (safeThis == nullptr || safeThis->dialog.get() != shown)
                return;

            // Hidden before the result is handled, because onResult may open another dialog, which
            // destroys this one. The final false keeps JUCE from deleting a window that the
            // unique_ptr owns.
            shown->setVisible (false);
            if (onResult)
                onResult (result);
        }), false);
    }

    void PresetBar::paint (juce::Graphics& g)
    {
        drawVelourPanel (g, getLocalBounds().toFloat(), {});
    }

    void PresetBar::resized()
    {
        auto area = getLocalBounds().reduced (4);
        const auto takeRight = [&area] (juce::Component& button, int width)
        {
            button.setBounds (area.removeFromRight (juce::jmin (width, area.getWidth())).reduced (2));
        };

        // Taken from the right edge inwards, so the call order is the reverse of the order on
        // screen. The box gets the rest: at a width of 500, 492 remain inside the border, the
        // buttons take 328 and the gap 8, and 156 less its own margin leaves 152.
        takeRight (initButton, 56);
        takeRight (deleteButton, 66);
        takeRight (saveAsButton, 90);
        takeRight (saveButton, 60);
        takeRight (nextButton, 28);
        takeRight (prevButton, 28);
        area.removeFromRight (juce::jmin (8, area.getWidth()));
        presetBox.setBounds (area.reduced (2));
    }
}
