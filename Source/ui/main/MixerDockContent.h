#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class MixerPanel;

/** The content of the dock panel "mixer": the mixer panel in a viewport that
    scrolls when the strips do not fit. Shares the mixer panel with the main
    window and the patch editor. Message thread. */
class MixerDockContent : public juce::Component
{
public:
    explicit MixerDockContent (std::shared_ptr<MixerPanel> mixer);
    ~MixerDockContent() override;

    void resized() override;

    juce::Viewport& getViewport() noexcept { return viewport; }

    /** The viewport set-up of the main window's scrolling views: scroll bars
        when needed, no drag-scrolling, no keyboard focus. */
    static void configureViewport (juce::Viewport& viewport);

private:
    juce::Viewport viewport;
    std::shared_ptr<MixerPanel> mixerPanel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MixerDockContent)
};
