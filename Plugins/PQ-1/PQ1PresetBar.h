#pragma once

#include "PQ1PresetManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace PQ1
{
    /** The kit row at the top of PQ-1's editor: the kit list, previous and
        next, save, delete and Init. It works only through the kit manager and
        takes over the manager's list and current-kit callbacks while it lives.
        Message thread. */
    class PresetBar : public juce::Component
    {
    public:
        explicit PresetBar (PresetManager&);
        ~PresetBar() override;

        void paint (juce::Graphics&) override;
        void resized() override;

        /** Refills the list from the manager and shows the current kit. */
        void rebuildCombo();
        void showSaveDialog();
        void showDeleteDialog();

        void stepBackward();
        void stepForward();

        enum class SaveOutcome { nothing, reserved, saved, failed };
        /** The save dialog's answer: a blank name saves nothing, "Init" is
            reserved, a failed write is reported with its reason and leaves the
            current kit as it was. */
        SaveOutcome saveKitNamed (const juce::String& typedName, juce::String& failure);
        /** The text the save dialog proposes. */
        juce::String proposedSaveName() const;
        /** Deletes the user kit's file (when still there), rescans, and turns a
            current kit of that name into "Init"; the sound stays as it is. */
        void deleteKitNamed (const juce::String& name);

        PresetManager& manager;
        juce::ComboBox presetCombo;
        juce::TextButton prevButton { "<" }, nextButton { ">" }, saveButton { "Save" },
                         deleteButton { "Del" }, initButton { "Init" };
        bool suppressComboChange = false;

        /** The open save dialog, closed with the bar. */
        std::unique_ptr<juce::AlertWindow> saveDialog;

    private:
        void comboChanged();
        void answerSaveDialog (int result);

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetBar)
    };
}
