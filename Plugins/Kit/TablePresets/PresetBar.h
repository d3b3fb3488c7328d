#pragma once

#include "TablePresets/PresetManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The one-row preset control of the plug-ins with the factory-table preset
    manager: "<", the preset selector (a "Factory" and a "User" section), ">",
    "Save", "Del" and "Init". It fills the manager's two callbacks while it
    lives and rebuilds its selector whenever they fire. Message thread only. */
class PresetBar : public juce::Component
{
public:
    explicit PresetBar (PresetManager&);
    ~PresetBar() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** Refills the selector from the manager's lists and selects the current preset. */
    void rebuildCombo();

    void showSaveDialog();
    void showDeleteDialog();

    /** What the save dialog does with a confirmed name (trimmed, reserved
        factory names refused, separators made plain). */
    void saveAs (const juce::String& typedName);
    /** What the delete dialog does when confirmed. */
    void deleteUserPreset (const juce::String& name);

    void selectPrevious();
    void selectNext();

    /** Shows a message box asynchronously and hands the pressed button's result
        (1 for the first of two buttons) to the callback. Plug-ins run no modal
        loop; tests replace it to see what would be shown. */
    std::function<void (const juce::MessageBoxOptions&, std::function<void (int)>)> showMessageBox =
        [] (const juce::MessageBoxOptions& options, std::function<void (int)> onResult)
        {
            juce::AlertWindow::showAsync (options, std::move (onResult));
        };

    // The bar's children, reachable for the editor's tests.
    juce::ComboBox presetCombo;
    juce::TextButton prevButton { "<" }, nextButton { ">" }, saveButton { "Save" }, deleteButton { "Del" }, initButton { "Init" };

private:
    PresetManager& presetManager;
    bool updatingCombo = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (PresetBar)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetBar)
};
