/*
 * Paints the drop guides and the preview rectangle from state set from outside, and finds the
 * guide under a point. Guides gather through addGuide until clear drops them along with the
 * preview and the hover state. paint takes preview, hoverSide and hoverEdge as they stand, and no
 * method here calls repaint, so whoever changes them has to request it. Guide bounds and preview
 * are in the overlay's own coordinates, because paint draws them unconverted.
 */
#include "app/docking/DockOverlay.h"

namespace docking
{

DockOverlay::DockOverlay (const DockTheme* themeToUse) : theme (themeToUse)
{
    setOpaque (false);
    setAlwaysOnTop (true);
    setInterceptsMouseClicks (false, false);
}

DockOverlay::~DockOverlay()
{
    if (isOnDesktop())
        removeFromDesktop();
}

void DockOverlay::addGuide (DockSide side, juce::Rectangle<int> bounds, bool edge)
{
    guides.push_back ({ side, bounds, edge });
}

void DockOverlay::clear()
{
    guides.clear();
    preview = {};
    hoverSide = none;
    hoverEdge = false;
}

// Two passes let an edge guide win in whatever order the guides were added. The result points into
// the guides vector, so a later addGuide or clear can leave it dangling; null means no guide is
// there.
const DockOverlay::GuideButton* DockOverlay::guideAt (juce::Point<int> point) const
{
    for (const auto& guide : guides)
        if (guide.edge && guide.bounds.contains (point))
            return &guide;

    for (const auto& guide : guides)
        if (! guide.edge && guide.bounds.contains (point))
            return &guide;

    return nullptr;
}

void DockOverlay::paint (juce::Graphics& g)
{
    if (! preview.isEmpty())
    {
        g.setColour (juce::Colour (theme->previewFill));
        g.fillRect (preview);
        g.setColour (juce::Colour (theme->previewOutline));
        g.drawRect (preview, 2);
    }

    for (const auto& guide : guides)
    {
        const auto box = guide.bounds.toFloat();
        const auto x = box.getX(), y = box.getY(), w = box.getWidth(), h = box.getHeight(), m = 0.18f * h;
        // An edge guide and a target guide can share a side, so both fields must match.
        const auto hovered = hoverSide != none && guide.side == hoverSide && guide.edge == hoverEdge;

        g.setColour (juce::Colour (0x40000000));
        g.fillRoundedRectangle (x - 1.0f, y, w + 2.0f, h + 2.0f, 4.0f);
        g.setColour (juce::Colour (hovered ? theme->guideActive : theme->guideBackground));
        g.fillRoundedRectangle (box, 4.0f);
        g.setColour (juce::Colour (theme->guideOutline));
        g.drawRoundedRectangle (box, 4.0f, 1.2f);

        juce::Rectangle<float> first, second;

        // A narrow bar (first) sits beside a larger pane (second), inset by m. With h = 40, m is
        // 7.2 and the left bar spans x + 7.2 to x + 20, while the pane starts at x + 19.2, so the
        // two outlines overlap slightly.
        switch (guide.side)
        {
            case left:   first = { x + m, y + m, 0.32f * h, h - 2 * m }; second = { x + m + 0.3f * h, y + m, w - 2 * m - 0.3f * h, h - 2 * m }; break;
            case right:  first = { x + w - m - 0.32f * h, y + m, 0.32f * h, h - 2 * m }; second = { x + m, y + m, w - 2 * m - 0.3f * h, h - 2 * m }; break;
            case top:    first = { x + m, y + m, w - 2 * m, 0.32f * h }; second = { x + m, y + m + 0.3f * h, w - 2 * m, h - 2 * m - 0.3f * h }; break;
            case bottom: first = { x + m, y + h - m - 0.32f * h, w - 2 * m, 0.32f * h }; second = { x + m, y + m, w - 2 * m, h - 2 * m - 0.3f * h }; break;
            case centre:
            case none:
            default:     first = { x + m, y + m, w - 2 * m, h - 2 * m }; second = { x + m, y + m, w - 2 * m, 0.2f * h }; break;
        }

        for (const auto& part : { first, second })
        {
            g.setColour (hovered ? juce::Colours::white : juce::Colour (theme->guideOutline).withAlpha ((juce::uint8) 0xd9));
            g.fillRect (part);
            g.setColour (juce::Colour (theme->guideOutline));
            g.drawRect (part, 1.0f);
        }
    }
}

} // namespace docking
