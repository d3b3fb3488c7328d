#pragma once

#include "app/docking/DockTypes.h"

#include <functional>

namespace docking
{

/** The tab strip of a tab node: selects, closes, drags out and double-clicks
    tabs, drawn with the manager's theme. Message thread only. */
class DockTabBar : public juce::Component,
                   public juce::TooltipClient
{
public:
    explicit DockTabBar (const DockTheme* theme);
    ~DockTabBar() override;

    std::function<void (int)> onTabSelected;
    std::function<void (int, const juce::MouseEvent&)> onTabDragStart;
    std::function<void (int)> onTabClose;
    std::function<void (int)> onTabDoubleClick;

    /** One flag per title (else every tab is closable); repaints. */
    void setTabs (const juce::StringArray& titles, const juce::Array<bool>& closable, int activeIndex);

    int getTabWidth (int index) const;
    juce::Rectangle<int> getTabBounds (int index) const;
    int getTabAt (juce::Point<int> point) const;
    juce::Rectangle<int> getCloseBox (int index) const;
    /** The closable tab whose close box holds the point, or -1. */
    int hitTestClose (juce::Point<int> point) const;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    juce::String getTooltip() override;

    int getActiveIndex() const noexcept { return activeIndex; }
    int getNumTabs() const noexcept { return titles.size(); }

private:
    const DockTheme* theme;
    juce::StringArray titles;
    juce::Array<bool> closable;
    int activeIndex = -1, hoverTab = -1, hoverClose = -1, pressedTab = -1, pressedClose = -1;
    juce::Point<int> mouseDownPosition;
    bool dragStarted = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DockTabBar)
};

} // namespace docking
