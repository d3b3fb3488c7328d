#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class DefaultToolbarItemFactory;
class ToolbarComboBox;
class TransportToolbarButton;

/** The main window's toolbar and what sits on it: the 18 items, the lock
    button, and the processor-load label and bar. It keeps plain pointers to
    the items the window drives (the layer selector, play and record) and
    switches the transport buttons' light. The window listens to every item.
    Message thread. */
class MainToolbar
{
public:
    /** Builds the toolbar as a child of parent; clicks go to listener, the
        layer selector's changes to comboListener. */
    MainToolbar (juce::Component& parent, juce::Button::Listener& listener, juce::ComboBox::Listener& comboListener,
                 juce::LookAndFeel* meterLookAndFeel);
    ~MainToolbar();

    juce::Toolbar& getToolbar() noexcept { return *toolbar; }
    ToolbarComboBox* getLayerComboBox() const noexcept { return layerComboBox; }
    TransportToolbarButton* getPlayButton() const noexcept { return playButton; }
    TransportToolbarButton* getRecordButton() const noexcept { return recordButton; }
    juce::ImageButton& getLockButton() noexcept { return *lockButton; }
    juce::Label& getCpuLabel() noexcept { return *cpuLabel; }
    juce::Slider& getCpuMeter() noexcept { return *cpuMeter; }

    /** Play lit while playing; record pulsing with the tempo (above 1 BPM) while recording. */
    void showTransport (bool playing, bool recording, double tempo);

    /** The mean load in the label ("12%") and the bar. */
    void showLoad (int percent);

    void setBounds (juce::Rectangle<int> toolbarArea, juce::Rectangle<int> labelArea, juce::Rectangle<int> meterArea);

private:
    std::unique_ptr<juce::Toolbar> toolbar;
    std::unique_ptr<DefaultToolbarItemFactory> factory;
    ToolbarComboBox* layerComboBox = nullptr;        // owned by the toolbar
    TransportToolbarButton* playButton = nullptr;    // owned by the toolbar
    TransportToolbarButton* recordButton = nullptr;  // owned by the toolbar
    std::unique_ptr<juce::ImageButton> lockButton;
    std::unique_ptr<juce::Label> cpuLabel;
    std::unique_ptr<juce::Slider> cpuMeter;

    JUCE_DECLARE_NON_COPYABLE (MainToolbar)
};
