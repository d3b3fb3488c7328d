/*
 * Paints the half-transparent title label shown beside the mouse while a panel is dragged, letting
 * clicks pass through to what lies beneath.
 */
#include "app/docking/DockDragGhost.h"

namespace docking
{

DockDragGhost::DockDragGhost (const DockTheme* themeToUse, const juce::String& panelTitle)
    : theme (themeToUse), title (panelTitle)
{
    setSize (180, 24);
    setOpaque (false);
    setAlwaysOnTop (true);
    setInterceptsMouseClicks (false, false);
}

DockDragGhost::~DockDragGhost()
{
    if (isOnDesktop())
        removeFromDesktop();
}

void DockDragGhost::paint (juce::Graphics& g)
{
    const auto w = getWidth(), h = getHeight();

    {
        juce::Graphics::ScopedSaveState state (g);
        g.setOpacity (0.85f);
        g.setColour (juce::Colour (theme->titleBar).withMultipliedAlpha (0.85f));
        g.fillAll();
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x8c));
        g.drawRect (getLocalBounds(), 1);
    }

    g.setColour (juce::Colour (theme->titleText));
    // The font follows the height: at the 24 pixels set in the constructor it is 13.2 high. The
    // title keeps 8 pixels free on each side, and jmax stops the width going negative.
    g.setFont (juce::Font (0.55f * (float) h));
    g.drawText (title, 8, 0, juce::jmax (0, w - 16), h, juce::Justification::centredLeft, true);
}

} // namespace docking
