#pragma once

#include "app/docking/DockTypes.h"

#include <vector>

namespace docking
{

/** The drop guides and preview shown over the layout during a drag: a
    desktop window of its own that never takes clicks. Message thread only. */
class DockOverlay : public juce::Component
{
public:
    struct GuideButton
    {
        DockSide side;
        juce::Rectangle<int> bounds;
        bool edge;  ///< one of the four guides at the layout's edges
    };

    explicit DockOverlay (const DockTheme* theme);
    ~DockOverlay() override;

    void addGuide (DockSide side, juce::Rectangle<int> bounds, bool edge);
    void clear();

    /** The guide under a point: edge guides win over target guides. */
    const GuideButton* guideAt (juce::Point<int> point) const;

    const std::vector<GuideButton>& getGuides() const noexcept { return guides; }

    juce::Rectangle<int> preview;
    DockSide hoverSide = none;
    bool hoverEdge = false;

    void paint (juce::Graphics&) override;

private:
    const DockTheme* theme;
    std::vector<GuideButton> guides;
};

} // namespace docking
