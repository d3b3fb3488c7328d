/*
 * Draws a desktop window with its own title bar, close box and resize grip, and gives the area
 * below the title bar to one tab node. A press is classified once in mouseDown; mouseDrag and
 * mouseUp then act on that stored mode. Resizing is done here, while dragging the window by its
 * title and closing it are handed to the manager.
 */
#include "app/docking/FloatingDockWindow.h"

#include "app/docking/DockManager.h"
#include "app/docking/DockTabNode.h"
#include "app/docking/DockablePanel.h"

namespace docking
{

FloatingDockWindow::FloatingDockWindow (DockManager& owner) : manager (owner)
{
    setOpaque (true);
    setSize (360, 240);
    addToDesktop (juce::ComponentPeer::windowIsTemporary | juce::ComponentPeer::windowHasDropShadow);
    setVisible (true);
}

FloatingDockWindow::~FloatingDockWindow()
{
    // The node is destroyed while the window is still a complete component, before it leaves the
    // desktop.
    tabNode = nullptr;

    if (isOnDesktop())
        removeFromDesktop();
}

void FloatingDockWindow::setTabNode (std::unique_ptr<DockTabNode> node)
{
    // The old node is detached first, because the assignment below destroys it. Passing null
    // leaves the window empty.
    if (tabNode != nullptr)
        removeChildComponent (tabNode.get());

    tabNode = std::move (node);

    if (tabNode != nullptr)
        addAndMakeVisible (*tabNode);

    // The window's own size has not changed, so JUCE sends no resize; the call gives the new node
    // its bounds.
    resized();
    repaint();
}

std::unique_ptr<DockTabNode> FloatingDockWindow::releaseTabNode()
{
    if (tabNode != nullptr)
        removeChildComponent (tabNode.get());

    // The move leaves tabNode null, so the window then has an empty title and lays nothing out.
    return std::move (tabNode);
}

juce::String FloatingDockWindow::getTitle() const
{
    if (tabNode == nullptr)
        return {};

    const auto& panels = tabNode->getPanels();

    if (panels.size() == 1)
        return panels.front()->getTitle();

    if (panels.size() > 1)
        return juce::String ((int) panels.size()) + " panels";

    return {};
}

juce::Rectangle<int> FloatingDockWindow::getCloseBox() const
{
    // A title height of 24 gives a side of 14 (14.4 cut down), placed 5 pixels from the top and 22
    // from the right edge.
    const auto side = juce::jmax (12, (int) (0.6 * titleHeight));
    return { getWidth() - side - 8, (titleHeight - side) / 2, side, side };
}

bool FloatingDockWindow::inResizeCorner (juce::Point<int> p) const
{
    // With a border size of 5 the corner is 15 pixels square. The upper limits shut out points
    // beyond the window, which the cursor query can pass in.
    const auto g = getResizeCornerSize();
    return p.x >= getWidth() - g && p.y >= getHeight() - g && p.x < getWidth() && p.y < getHeight();
}

void FloatingDockWindow::mouseMove (const juce::MouseEvent& event)
{
    const auto over = getCloseBox().contains (event.getPosition());

    if (over != closeHovered)
    {
        closeHovered = over;
        repaint();
    }
}

void FloatingDockWindow::mouseExit (const juce::MouseEvent&)
{
    if (closeHovered)
    {
        closeHovered = false;
        repaint();
    }
}

void FloatingDockWindow::mouseDown (const juce::MouseEvent& event)
{
    const auto p = event.getPosition();
    const auto w = getWidth(), h = getHeight();

    // The order of the tests matters: the close box lies inside the title bar and the resize
    // corner inside the content, so the smaller areas come first. Modes 0 and 4 start nothing on
    // drag or release.
    if (getCloseBox().contains (p))
        pressMode = 2;
    else if (inResizeCorner (p))
        pressMode = 3;
    else if (p.x < 0)
        pressMode = 0;
    else if (p.y >= 0 && p.x < w && p.y < titleHeight)
        pressMode = 1;
    else if (p.x < w && p.y >= titleHeight && p.y < titleHeight + juce::jmax (0, h - titleHeight))
        pressMode = 4;
    else
        pressMode = 0;

    // Screen coordinates keep the dragged distance independent of the window's current position.
    mouseDownScreenPosition = event.getScreenPosition();
    boundsAtMouseDown = getScreenBounds();
    dragStarted = false;
    toFront (true);
}

void FloatingDockWindow::mouseDrag (const juce::MouseEvent& event)
{
    const auto moved = event.getScreenPosition() - mouseDownScreenPosition;

    if (pressMode == 3)
    {
        // The size is worked out from the bounds at the press, so clamping does not add up. A 360
        // wide window dragged by -250 stops at 180, and moving back to -100 gives 260.
        setBounds (boundsAtMouseDown.getX(), boundsAtMouseDown.getY(),
                   juce::jmax (minimumWidth, boundsAtMouseDown.getWidth() + moved.x),
                   juce::jmax (minimumHeight, boundsAtMouseDown.getHeight() + moved.y));
    }
    else if (pressMode == 1 && ! dragStarted && juce::roundToInt (moved.getDistanceFromOrigin()) >= 4)
    {
        // Set before the call, so further drag events of this press start no second drag. The
        // distance is rounded: a move of (3, 2) is about 3.6 and already counts as 4.
        dragStarted = true;
        manager.startWindowDrag (this);
    }
}

void FloatingDockWindow::mouseUp (const juce::MouseEvent& event)
{
    // Both the press and the release must be on the close box. This is worked out before the mode
    // is reset, and the manager is called last, so no member is touched after it.
    const auto closing = pressMode == 2 && getCloseBox().contains (event.getPosition());
    pressMode = 0;
    dragStarted = false;

    if (closing)
        manager.closeFloatingWindow (this);
}

juce::MouseCursor FloatingDockWindow::getMouseCursor()
{
    const auto p = getMouseXYRelative();
    return inResizeCorner (p) ? juce::MouseCursor::BottomRightCornerResizeCursor : juce::MouseCursor::NormalCursor;
}

void FloatingDockWindow::paint (juce::Graphics& g)
{
    const auto& theme = manager.getTheme();
    const auto w = getWidth(), h = getHeight();
    const auto box = getCloseBox();

    g.fillAll (juce::Colour (theme.background));
    g.setColour (juce::Colour (theme.titleBar));
    g.fillRect (0, 0, w, titleHeight);

    g.setColour (juce::Colour (theme.titleText));
    g.setFont (juce::Font (0.55f * (float) titleHeight));
    // At a width of 360 the title gets 340 - 14 - 14 = 312 pixels from x = 10, ending at 322,
    // short of the close box at 338.
    g.drawText (getTitle(), 10, 0, juce::jmax (0, juce::jmax (0, w - 20) - box.getWidth() - 14), titleHeight,
                juce::Justification::centredLeft, true);

    const auto closeBox = box.toFloat();

    if (closeHovered)
    {
        g.setColour (juce::Colour (0x66ffffff));
        g.fillRoundedRectangle (closeBox.expanded (1.5f), 2.0f);
    }

    g.setColour (juce::Colour (theme.titleText));
    g.drawLine (closeBox.getX() + 3.0f, closeBox.getY() + 3.0f, closeBox.getRight() - 3.0f, closeBox.getBottom() - 3.0f, 1.5f);
    g.drawLine (closeBox.getRight() - 3.0f, closeBox.getY() + 3.0f, closeBox.getX() + 3.0f, closeBox.getBottom() - 3.0f, 1.5f);

    g.setColour (juce::Colour (theme.outline));
    g.drawRect (getLocalBounds(), 1);

    g.setColour (juce::Colour (theme.splitter));

    for (int step : { 2, 6, 10 })
        g.fillRect (w - step, h - step, 2, 2);
}

void FloatingDockWindow::resized()
{
    if (tabNode != nullptr)
        tabNode->setBounds (0, titleHeight, getWidth(), juce::jmax (0, getHeight() - titleHeight));
}

} // namespace docking
