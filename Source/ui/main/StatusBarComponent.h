#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The one-line status bar along the main window's bottom edge: processor
    load, memory, sample rate with block size, and tempo. The main window's
    timer writes the labels' texts. Message thread. */
class StatusBarComponent : public juce::Component
{
public:
    StatusBarComponent();
    ~StatusBarComponent() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    juce::Label cpuStatusLabel, ramStatusLabel, rateStatusLabel, tempoStatusLabel;

    static constexpr int minimumColumnWidth = 110;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StatusBarComponent)
};
