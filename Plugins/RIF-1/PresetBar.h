#pragma once

#include "PresetManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace RIF1
{
    /** The preset row of the RIF-1 editor's header: the preset combo (factory
        and user sections), "<" and ">", "Save", "Del" and "Init". Keeps its
        combo in step through the manager's callbacks, which it clears again
        when it goes. Message thread; its dialogs are asynchronous. */
    class PresetBar : public juce::Component
    {
    public:
        explicit PresetBar (PresetManager& manager);
        ~PresetBar() override;

        void rebuildCombo();

        void paint (juce::Graphics&) override;
        void resized() override;

        /** The save dialog while it is open (for tests and the host's focus), or null. */
        juce::AlertWindow* getOpenDialog() const noexcept { return openDialog.getComponent(); }

        PresetManager& presetManager;
        juce::ComboBox presetBox;
        juce::TextButton prevButton { "<" }, nextButton { ">" }, saveButton { "Save" }, deleteButton { "Del" }, initButton { "Init" };

    private:
        void step (int delta);
        void showSaveDialog();
        void showDeleteDialog();

        bool rebuilding = false;
        juce::Component::SafePointer<juce::AlertWindow> openDialog;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetBar)
    };
}
