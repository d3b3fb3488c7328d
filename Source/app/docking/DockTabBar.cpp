/*
 * Draws a row of tabs and turns mouse events into callbacks that carry a tab index. Painting and
 * hit testing share the geometry that starts in getTabWidth, so what is drawn is what reacts.
 * mouseDown stores the pressed tab or close box, and mouseDrag and mouseUp decide from that
 * whether a drag starts or a tab closes. A click does not change activeIndex here; the new
 * selection arrives through setTabs.
 */
#include "app/docking/DockTabBar.h"

namespace docking
{

DockTabBar::DockTabBar (const DockTheme* themeToUse) : theme (themeToUse) {}
DockTabBar::~DockTabBar() = default;

void DockTabBar::setTabs (const juce::StringArray& newTitles, const juce::Array<bool>& newClosable, int newActiveIndex)
{
    titles = newTitles;
    closable = newClosable;

    // Hit testing and painting look up closable by tab index, so it needs one flag per title. A
    // list of another length is dropped and every tab becomes closable.
    if (closable.size() != titles.size())
    {
        closable.clearQuick();

        for (int i = 0; i < titles.size(); ++i)
            closable.add (true);
    }

    activeIndex = newActiveIndex;
    repaint();
}

int DockTabBar::getTabWidth (int index) const
{
    if (! juce::isPositiveAndBelow (index, titles.size()))
        return 0;

    const auto characters = (float) titles[index].length();
    const auto height = (float) getHeight();
    // The width is estimated from the character count, not measured. At height 24, ten characters
    // need 72.6, rounded up to 73, giving 115 in all; short titles stop at 80.
    return 42 + juce::jmax (38, (int) std::ceil (characters * (height * 0.55f) * 0.55f));
}

juce::Rectangle<int> DockTabBar::getTabBounds (int index) const
{
    int x = 0;

    // Tabs lie end to end from x = 0, so the left edge is the sum of the widths before it. An
    // index past the end gives an empty rectangle after the last tab.
    for (int i = 0; i < index && i < titles.size(); ++i)
        x += getTabWidth (i);

    return { x, 0, getTabWidth (index), getHeight() };
}

int DockTabBar::getTabAt (juce::Point<int> point) const
{
    if (point.y < 0 || point.y >= getHeight())
        return -1;

    for (int i = 0; i < titles.size(); ++i)
    {
        const auto bounds = getTabBounds (i);

        // The right edge is excluded, so the shared border of two tabs belongs to the second.
        if (point.x >= bounds.getX() && point.x < bounds.getRight())
            return i;
    }

    return -1;
}

juce::Rectangle<int> DockTabBar::getCloseBox (int index) const
{
    const auto tab = getTabBounds (index);
    // At height 24 the box is 13 pixels square, 5 from the top, and ends 6 pixels before the tab's
    // right edge.
    const auto side = juce::jmax (10, (int) (0.55 * getHeight()));
    return { tab.getRight() - 6 - side, (getHeight() - side) / 2, side, side };
}

int DockTabBar::hitTestClose (juce::Point<int> point) const
{
    const auto tab = getTabAt (point);

    // The negative test comes first so that closable is not indexed with -1.
    if (tab < 0 || ! closable[tab])
        return -1;

    return getCloseBox (tab).contains (point) ? tab : -1;
}

void DockTabBar::mouseMove (const juce::MouseEvent& event)
{
    const auto tab = getTabAt (event.getPosition()), close = hitTestClose (event.getPosition());

    if (tab != hoverTab || close != hoverClose)
    {
        hoverTab = tab;
        hoverClose = close;
        repaint();
    }
}

void DockTabBar::mouseExit (const juce::MouseEvent&)
{
    if (hoverTab != -1 || hoverClose != -1)
    {
        hoverTab = hoverClose = -1;
        repaint();
    }
}

void DockTabBar::mouseDown (const juce::MouseEvent& event)
{
    pressedTab = getTabAt (event.getPosition());
    pressedClose = hitTestClose (event.getPosition());
    mouseDownPosition = event.getPosition();
    dragStarted = false;

    // A press on a close box does not select its tab. The press state is stored before this
    // callback runs.
    if (pressedTab >= 0 && pressedClose == -1 && pressedTab != activeIndex && onTabSelected)
        onTabSelected (pressedTab);
}

void DockTabBar::mouseDrag (const juce::MouseEvent& event)
{
    // A press yields at most one drag start, and none when it began on a close box or outside the
    // tabs.
    if (dragStarted || pressedTab == -1 || pressedClose != -1)
        return;

    const auto offset = event.getPosition() - mouseDownPosition;

    // The cast drops the fraction, so an offset of (5, 5), about 7.07, starts the drag, while (4,
    // 5), about 6.4, does not. This keeps a slightly shaky click from tearing a tab off.
    if ((int) std::hypot ((double) offset.x, (double) offset.y) < 7)
        return;

    dragStarted = true;

    if (onTabDragStart)
        onTabDragStart (pressedTab, event);
}

void DockTabBar::mouseUp (const juce::MouseEvent& event)
{
    // The members are reset before the callback, so the pressed index has to be kept in a local.
    // Releasing anywhere but on the same close box cancels the close.
    const auto pressedCloseBox = pressedClose;
    pressedTab = pressedClose = -1;
    dragStarted = false;

    // Closing the last panel destroys this bar: nothing is touched after the call.
    if (pressedCloseBox != -1 && hitTestClose (event.getPosition()) == pressedCloseBox && onTabClose)
        onTabClose (pressedCloseBox);
}

void DockTabBar::mouseDoubleClick (const juce::MouseEvent& event)
{
    const auto tab = getTabAt (event.getPosition());

    if (tab >= 0 && hitTestClose (event.getPosition()) == -1 && onTabDoubleClick)
        onTabDoubleClick (tab);
}

juce::String DockTabBar::getTooltip()
{
    // No mouse event is passed in here, so the pointer's screen position is converted; a null
    // source component means screen coordinates.
    const auto point = getLocalPoint (nullptr, juce::Desktop::getInstance().getMainMouseSource().getScreenPosition()).roundToInt();
    return getTabAt (point) >= 0 && hitTestClose (point) == -1 ? "Double click to maximize" : juce::String();
}

void DockTabBar::paint (juce::Graphics& g)
{
    const auto height = getHeight();
    g.fillAll (juce::Colour (theme->background));
    g.setFont (juce::Font (0.55f * (float) height));

    // Follows the right edge of the last tab, so that the rest of the strip can be filled after
    // the loop.
    int end = 0;

    for (int i = 0; i < titles.size(); ++i)
    {
        const auto tab = getTabBounds (i);
        end = tab.getRight();

        g.setColour (juce::Colour (i == activeIndex ? theme->tabActive : i == hoverTab ? theme->tabHover : theme->tabBackground));
        g.fillRect (tab);

        if (i == activeIndex)
        {
            g.setColour (juce::Colour (theme->tabActive).brighter (0.2f));
            g.fillRect (tab.getX(), 0, tab.getWidth(), 2);
        }

        g.setColour (juce::Colour (theme->outline));
        g.fillRect (tab.getRight(), 0, 1, height);

        // A closable tab reserves room for its cross even while the cross is hidden, so the text
        // does not jump on hover. A tab 115 wide leaves 115 - 16 - 18 = 81 pixels for the title.
        const auto closeRoom = closable[i] ? 18 : 0;
        g.setColour (juce::Colour (theme->tabText));
        g.drawText (titles[i], tab.getX() + 8, 0, juce::jmax (0, juce::jmax (0, tab.getWidth() - 16) - closeRoom), height,
                    juce::Justification::centredLeft, true);

        // Hiding the cross on other tabs costs no clicks, since moving the pointer onto a tab
        // makes it the hovered one.
        if (closable[i] && (i == activeIndex || i == hoverTab))
        {
            const auto box = getCloseBox (i).toFloat();

            if (hoverClose == i)
            {
                g.setColour (juce::Colour (0x66ffffff));
                g.fillRoundedRectangle (box.expanded (1.5f), 2.0f);
            }

            g.setColour (juce::Colour (theme->tabText));
            g.drawLine (box.getX() + 3.0f, box.getY() + 3.0f, box.getRight() - 3.0f, box.getBottom() - 3.0f, 1.3f);
            g.drawLine (box.getRight() - 3.0f, box.getY() + 3.0f, box.getX() + 3.0f, box.getBottom() - 3.0f, 1.3f);
        }
    }

    if (end < getWidth())
    {
        g.setColour (juce::Colour (theme->tabStripBackground));
        g.fillRect (end, 0, getWidth() - end, height);
    }

    // Drawn last so that the bottom line runs over the tabs and the empty strip alike.
    g.setColour (juce::Colour (theme->outline));
    g.fillRect (0.0f, (float) height - 1.0f, (float) getWidth(), 1.0f);
}

} // namespace docking
