#pragma once

#include "PatternManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace RIF1
{
    /** The pattern row above the step lane: "PATTERN", "<", the pattern combo,
        ">", "New", "Dup" and "Del". Keeps its combo in step through the
        library's callbacks, which it clears again when it goes. Message
        thread; its dialogs are asynchronous. */
    class PatternBar : public juce::Component
    {
    public:
        explicit PatternBar (PatternManager& manager);
        ~PatternBar() override;

        void rebuildCombo();

        void paint (juce::Graphics&) override;
        void resized() override;

        /** Opens the asynchronous name prompt; onName gets a trimmed, non-empty name. */
        void showNameDialog (const juce::String& title, const juce::String& startText, std::function<void (juce::String)> onName);

        juce::AlertWindow* getOpenDialog() const noexcept { return openDialog.getComponent(); }

        PatternManager& patternManager;
        juce::Label titleLabel;
        juce::ComboBox patternBox;
        juce::TextButton prevButton { "<" }, nextButton { ">" }, newButton { "New" }, dupButton { "Dup" }, deleteButton { "Del" };

    private:
        void step (int delta);
        void showDeleteDialog();

        bool rebuilding = false;
        juce::Component::SafePointer<juce::AlertWindow> openDialog;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PatternBar)
    };
}
