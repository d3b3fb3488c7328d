#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The application's top-level window. Message thread only. */
class MainWindow final : public juce::DocumentWindow
{
public:
    explicit MainWindow (const juce::String& title);

    void closeButtonPressed() override;
};
