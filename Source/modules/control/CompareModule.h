#pragma once

#include "graph/Module.h"

/** Compares two values by the mode chosen in its box (1 equals, 2 A > B,
    3 A < B). The mode is the module's saved state. Message thread, except
    process() on the audio thread. */
class CompareModule : public Module,
                      private juce::ComboBox::Listener
{
public:
    CompareModule();
    ~CompareModule() override;

    /** Stores the mode and selects its item in the box (asynchronous notification). */
    void setMode (int newMode);

    void process() override;
    void configurePins() override;
    juce::String getCategory() override;

    std::atomic<int> mode { 1 };
    juce::ComboBox modeBox;

private:
    void comboBoxChanged (juce::ComboBox* box) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CompareModule)
};
