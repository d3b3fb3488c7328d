#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace RIF1::BarDialogs
{
    /** Fills a bar's rounded background with its vertical gradient and outline. */
    void paintBar (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour top, juce::Colour bottom, juce::Colour outline);

    /** Opens an asynchronous name prompt (one text field "name" labelled
        "Name", a confirm button on Return and "Cancel" on Escape) that deletes
        itself when dismissed. onConfirm gets the trimmed text when it is not
        empty, and is only called while the owner component still exists. */
    juce::AlertWindow* showNamePrompt (juce::Component& owner, const juce::String& title, const juce::String& message,
                                       const juce::String& startText, const juce::String& confirmText,
                                       std::function<void (juce::String)> onConfirm);

    /** An asynchronous box with one "OK" button. */
    void showNotice (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message);

    /** An asynchronous question with the buttons confirmText (result 1) and
        "Cancel" (0); onConfirm runs only while the owner still exists. */
    void askToConfirm (juce::Component& owner, const juce::String& title, const juce::String& message,
                       const juce::String& confirmText, std::function<void()> onConfirm);
}
