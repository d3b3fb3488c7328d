#pragma once

#include "PresetManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** JT-1's preset row: the list of all presets, "<" and ">" (wrapping),
    "Save" and "Delete" with their dialogs. It sets the manager's two
    callbacks while it lives; a dialog that closes after the bar is gone
    does nothing. Message thread only. */
class PresetBar : public juce::Component
{
public:
    explicit PresetBar (PresetManager&);
    ~PresetBar() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    void rebuildMenu();
    void showSaveDialog();
    void confirmDelete();
    void selectPrevious();
    void selectNext();

    /** The save step for a confirmed name; failures are shown. */
    void saveAs (const juce::String& typedName);

    /** Shows a message or question box asynchronously and hands the pressed
        button's result (1 for the first of two) to the callback, if any. */
    std::function<void (const juce::MessageBoxOptions&, std::function<void (int)>)> showMessageBox =
        [] (const juce::MessageBoxOptions& options, std::function<void (int)> onResult)
        {
            juce::AlertWindow::showAsync (options, std::move (onResult));
        };

    juce::ComboBox presetBox;
    juce::TextButton prevButton { "<" }, nextButton { ">" }, saveButton { "Save" }, deleteButton { "Delete" };

private:
    void selectCurrent();
    void showFailure (const juce::String& title, const juce::String& message);

    PresetManager& manager;

    JUCE_DECLARE_WEAK_REFERENCEABLE (PresetBar)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetBar)
};
