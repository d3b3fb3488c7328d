#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class AudioRecorderModule;
class AudioRecorderPanel;

/** The document tab of an audio recorder module: its control panel, bound
    to the module's index so that a second double-click finds the tab again.
    The tab area owns it. The panel reads its module on a timer, so it is
    deleted the moment the module is, and the tab says the recorder is gone.
    Message thread. */
class AudioRecorderTab : public juce::Component,
                         private juce::ComponentListener
{
public:
    explicit AudioRecorderTab (AudioRecorderModule& module);
    ~AudioRecorderTab() override;

    /** The index of the module the tab was opened on. */
    juce::int64 getRecorderIndex() const noexcept { return recorderIndex; }

    /** The panel, or null once the module has been deleted. */
    AudioRecorderPanel* getPanel() const noexcept { return panel.get(); }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void componentBeingDeleted (juce::Component& component) override;

    juce::Component* module;  // watched; null once deleted
    const juce::int64 recorderIndex;
    std::unique_ptr<AudioRecorderPanel> panel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioRecorderTab)
};
