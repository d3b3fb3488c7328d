/*
 * Shows the shared mixer panel inside a scrolling viewport that fills the component; without a
 * panel the viewport is never added.
 */
#include "ui/main/MixerDockContent.h"

#include "engine/MixerPanel.h"

MixerDockContent::MixerDockContent (std::shared_ptr<MixerPanel> mixer)
    : mixerPanel (std::move (mixer))
{
    if (mixerPanel != nullptr)
    {
        // The false leaves deletion to the shared pointer.
        viewport.setViewedComponent (mixerPanel.get(), false);
        configureViewport (viewport);
        addAndMakeVisible (viewport);
    }
}

MixerDockContent::~MixerDockContent()
{
    // Detached before the reference goes, since dropping the last one deletes the panel.
    viewport.setViewedComponent (nullptr, false);
    mixerPanel = nullptr;
}

void MixerDockContent::configureViewport (juce::Viewport& view)
{
    view.setScrollBarsShown (true, true, false, false);
    view.setScrollOnDragMode (juce::Viewport::ScrollOnDragMode::never);
    view.setWantsKeyboardFocus (false);
    view.setMouseClickGrabsKeyboardFocus (false);
}

void MixerDockContent::resized()
{
    viewport.setBounds (getLocalBounds());
}
