#pragma once

#include "app/docking/DockTypes.h"

#include <memory>

namespace docking
{

class DockManager;
class DockTabNode;

/** A window of its own holding one tab node outside the main layout: a title
    bar to drag it (back into the layout, through the overlay), a close box
    and a resize corner. Message thread only. */
class FloatingDockWindow : public juce::Component
{
public:
    explicit FloatingDockWindow (DockManager& manager);
    ~FloatingDockWindow() override;

    /** Destroys a tab node it holds and takes this one. */
    void setTabNode (std::unique_ptr<DockTabNode> node);
    std::unique_ptr<DockTabNode> releaseTabNode();
    DockTabNode* getTabNode() const noexcept { return tabNode.get(); }

    /** The active panel's title for one panel, "N panels" for more, else empty. */
    juce::String getTitle() const;

    juce::Rectangle<int> getCloseBox() const;
    int getResizeCornerSize() const noexcept { return juce::jmax (8, 3 * borderSize); }

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    juce::MouseCursor getMouseCursor() override;
    void paint (juce::Graphics&) override;
    void resized() override;

    static constexpr int minimumWidth = 180, minimumHeight = 100;

private:
    bool inResizeCorner (juce::Point<int>) const;

    DockManager& manager;
    std::unique_ptr<DockTabNode> tabNode;
    int titleHeight = 24, borderSize = 5;
    int pressMode = 0;  // 0 none, 1 title bar, 2 close box, 3 resize corner, 4 content
    bool dragStarted = false, closeHovered = false;
    juce::Point<int> mouseDownScreenPosition;
    juce::Rectangle<int> boundsAtMouseDown;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FloatingDockWindow)
};

} // namespace docking
