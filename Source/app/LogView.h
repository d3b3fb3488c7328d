#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The log panel: the logger's buffered lines in a read-only text view, new
    ones appended every 125 ms, with "Auto-scroll", "Clear", "Open log file"
    and "Show folder". Message thread only. */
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

    juce::TextEditor& getTextView() noexcept { return textView; }
    juce::ToggleButton& getAutoScrollButton() noexcept { return autoScrollButton; }
    juce::TextButton& getClearButton() noexcept { return clearButton; }

private:
    void timerCallback() override { poll(); }

    juce::TextEditor textView;
    juce::TextButton clearButton { "Clear" }, openFileButton { "Open log file" }, showFolderButton { "Show folder" };
    juce::ToggleButton autoScrollButton { "Auto-scroll" };
    juce::int64 lastShown = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LogView)
};
