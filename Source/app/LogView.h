#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

/** The log panel: the logger's buffered lines in a read-only text view, new
    ones appended every 125 ms, with "Auto-scroll", "Clear", "Open log file"
    and "Show folder". The view is a code editor over a document, which takes
    thousands of appended lines without laying the whole text out again.
    Message thread only. */
class LogView : public juce::Component,
                private juce::Timer
{
public:
    LogView();
    ~LogView() override;

    void resized() override;

    /** Appends the lines logged since the last poll (what the timer runs);
        returns how many were appended. */
    int poll();

    juce::CodeDocument& getDocument() noexcept { return document; }
    juce::CodeEditorComponent& getTextView() noexcept { return textView; }
    juce::ToggleButton& getAutoScrollButton() noexcept { return autoScrollButton; }
    juce::TextButton& getClearButton() noexcept { return clearButton; }

private:
    void timerCallback() override { poll(); }

    juce::CodeDocument document;
    juce::CodeEditorComponent textView { document, nullptr };
    juce::TextButton clearButton { "Clear" }, openFileButton { "Open log file" }, showFolderButton { "Show folder" };
    juce::ToggleButton autoScrollButton { "Auto-scroll" };
    juce::int64 lastShown = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LogView)
};
