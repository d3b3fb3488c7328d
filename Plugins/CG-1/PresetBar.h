#pragma once

#include "PresetManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace CG1
{
    /** The strip under the editor's header: the preset box and the buttons
        "<", ">", "Save", "Save As...", "Delete" and "Init". Works on the
        processor's preset manager, whose change messages (always delivered on
        the message thread) refill the box. Its dialogs are asynchronous and
        owned by the bar, so none outlives it. Message thread only. */
    class PresetBar : public juce::Component, private juce::ChangeListener
    {
    public:
        static constexpr const char* noSelectionText = "\xe2\x80\x94 Preset \xe2\x80\x94";

        explicit PresetBar (PresetManager& manager);
        ~PresetBar() override;

        void refreshList();

        void paint (juce::Graphics&) override;
        void resized() override;

        void selectPrevious();
        void selectNext();
        void save();
        void showSaveAsDialog();
        void showDeleteDialog();
        void init();

        /** The dialog now open (save, delete or a failed save's notice), if any. */
        juce::AlertWindow* getOpenDialog() const noexcept;

        juce::ComboBox& getPresetBox() noexcept { return presetBox; }

    private:
        void changeListenerCallback (juce::ChangeBroadcaster*) override { refreshList(); }
        void presetBoxChanged();
        void saveAs (const juce::String& name);
        void openDialog (std::unique_ptr<juce::AlertWindow> window, std::function<void (int)> onResult);

        PresetManager& presetManager;
        juce::ComboBox presetBox;
        juce::TextButton prevButton { "<" }, nextButton { ">" }, saveButton { "Save" },
                         saveAsButton { "Save As..." }, deleteButton { "Delete" }, initButton { "Init" };
        std::unique_ptr<juce::AlertWindow> dialog;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetBar)
    };
}
