#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The form for a region's fade-in and fade-out: two lengths in milliseconds
    and a curve type, with Apply and Cancel. It only collects input; the fade
    action reads the controls in its apply callback. Message thread. */
class FadeDialog : public juce::Component
{
public:
    FadeDialog();

    void paint (juce::Graphics& g) override;
    void resized() override;

    std::function<void()> onApply;
    std::function<void()> onCancel;

    juce::Label fadeInLabel, fadeInUnit, fadeOutLabel, fadeOutUnit, fadeTypeLabel;
    juce::TextEditor fadeInEditor, fadeOutEditor;
    juce::ComboBox fadeTypeBox;
    juce::TextButton applyButton { "Apply" }, cancelButton { "Cancel" };

private:
    void setupComponents();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FadeDialog)
};
