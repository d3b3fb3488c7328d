/*
 * Arranges panels in a tree of split and tab nodes under root, plus floating windows that hold a
 * tab node each. The panels array owns the panels and the nodes only refer to them, so a node can
 * go without taking its panels along. Moving a panel means putting a maximised node back,
 * detaching the panel, inserting it elsewhere and running simplifyTree(). Drags follow global
 * mouse events and end in finishDrag(), which uses the same docking methods. Saved layouts name
 * panels by id, so panels must exist before restoreLayout() runs.
 */
#include "app/docking/DockManager.h"

namespace docking
{
namespace
{
    // Docking at the left or right needs a horizontal split, whose children sit side by side; the
    // other sides use a vertical one, whose children are stacked.
    int orientationFor (DockSide side) noexcept
    {
        return side == left || side == right ? DockSplitNode::horizontal : DockSplitNode::vertical;
    }

    bool comesFirst (DockSide side) noexcept { return side == left || side == top; }

    // Null for a null node and for one whose parent is not a split node; callers take that as
    // "cannot be split or maximised here".
    DockSplitNode* parentSplitOf (juce::Component* node)
    {
        return node != nullptr ? dynamic_cast<DockSplitNode*> (node->getParentComponent()) : nullptr;
    }
}

DockManager::DockManager()
    : root (std::make_unique<DockSplitNode> (*this, DockSplitNode::horizontal)),
      overlay (std::make_unique<DockOverlay> (&theme))
{
    setOpaque (true);
    addAndMakeVisible (*root);
    overlay->setVisible (false);
}

DockManager::~DockManager()
{
    // The desktop keeps a plain pointer to its listeners, so a drag still running must be unhooked
    // before this object goes.
    if (dragMode != 0)
        juce::Desktop::getInstance().removeGlobalMouseListener (this);

    // Windows and tree are destroyed before the panels, because their tab nodes refer to panels
    // owned by the array below.
    floatingWindows.clear();
    overlay = nullptr;
    root = nullptr;
    maximizedHolder = nullptr;
    ghost = nullptr;

    // The panels (with their content) go last, the last one first.
    for (int i = panels.size(); --i >= 0;)
        panels.remove (i);
}

// ---- panels and placing ------------------------------------------------------

DockablePanel* DockManager::createPanel (const juce::String& id, const juce::String& title,
                                         std::unique_ptr<juce::Component> content, DockSide side)
{
    // Ids are unique, since findPanel() and saved layouts look panels up by them. On a duplicate
    // nothing is created, and the content passed in is destroyed with the parameter.
    if (findPanel (id) != nullptr)
        return nullptr;

    auto* panel = panels.add (new DockablePanel (id, title, std::move (content), this));
    restoreMaximizedNode();

    if (root->getNumChildren() > 0)
    {
        // A side ordered before left names no edge, so the panel joins the first tab node. In an
        // empty root the side is ignored altogether.
        if (side < left)
            firstTabNodeOrCreate()->addPanel (panel);
        else
            dockPanelAtEdge (panel, side);
    }
    else
    {
        auto tabs = std::make_unique<DockTabNode> (*this);
        tabs->addPanel (panel);
        root->insertChild (std::move (tabs), 200, -1);
    }

    return panel;
}

DockablePanel* DockManager::findPanel (const juce::String& id) const
{
    for (auto* panel : panels)
        if (panel->getId() == id)
            return panel;

    return nullptr;
}

// Searches the docked tree first, then the floating windows. A maximised node is in neither, as it
// has been taken out of root, so callers put it back before they rely on the answer.
DockTabNode* DockManager::findTabNodeOf (const DockablePanel* panel)
{
    std::vector<DockTabNode*> nodes;
    root->collectTabNodes (nodes);

    for (auto& window : floatingWindows)
        if (auto* node = window->getTabNode())
            nodes.push_back (node);

    for (auto* node : nodes)
        if (node->contains (panel))
            return node;

    return nullptr;
}

void DockManager::activatePanel (DockablePanel* panel)
{
    if (panel == nullptr)
        return;

    restoreMaximizedNode();

    std::vector<DockTabNode*> nodes;
    root->collectTabNodes (nodes);

    for (auto* node : nodes)
    {
        const auto& list = node->getPanels();
        const auto found = std::find (list.begin(), list.end(), panel);

        if (found != list.end())
        {
            node->setActiveIndex ((int) std::distance (list.begin(), found));
            return;
        }
    }

    for (auto& window : floatingWindows)
        if (auto* node = window->getTabNode())
        {
            const auto& list = node->getPanels();
            const auto found = std::find (list.begin(), list.end(), panel);

            if (found != list.end())
            {
                node->setActiveIndex ((int) std::distance (list.begin(), found));
                window->toFront (true);
                return;
            }
        }
}

// The order matters: onClose runs while the panel is alive and still placed, then the tab node
// lets go of it, and only then does removeObject() delete it. The pointer is dead afterwards. A
// panel this manager does not own is ignored.
void DockManager::closePanel (DockablePanel* panel)
{
    if (panel == nullptr || ! panels.contains (panel))
        return;

    restoreMaximizedNode();

    if (panel->onClose)
        panel->onClose();

    detachPanelFromLayout (panel);
    panels.removeObject (panel);
    simplifyTree();
}

void DockManager::detachPanelFromLayout (DockablePanel* panel)
{
    if (panel == nullptr)
        return;

    if (auto* node = findTabNodeOf (panel))
        node->removePanel (panel);
}

DockTabNode* DockManager::firstTabNodeOrCreate()
{
    std::vector<DockTabNode*> nodes;
    root->collectTabNodes (nodes);

    if (! nodes.empty())
        return nodes.front();

    auto tabs = std::make_unique<DockTabNode> (*this);
    auto* raw = tabs.get();
    root->insertChild (std::move (tabs), 200, -1);
    return raw;
}

void DockManager::dockPanel (DockablePanel* panel, DockTabNode* target, DockSide side)
{
    if (panel == nullptr || target == nullptr)
        return;

    restoreMaximizedNode();
    // The tree is simplified only once the panel has its new place. Pruning at this point would
    // delete target when the panel was its only tab, as when a lone panel is dropped on a side of
    // its own node.
    detachPanelFromLayout (panel);

    if (side == centre)
    {
        target->addPanel (panel);
        simplifyTree();
        return;
    }

    auto tabs = std::make_unique<DockTabNode> (*this);
    tabs->addPanel (panel);
    dockTabsRelative (std::move (tabs), target, side);
}

void DockManager::dockPanelAtEdge (DockablePanel* panel, DockSide side)
{
    if (panel == nullptr || side < left)
        return;

    restoreMaximizedNode();
    detachPanelFromLayout (panel);

    auto tabs = std::make_unique<DockTabNode> (*this);
    tabs->addPanel (panel);
    dockTabsAtEdge (std::move (tabs), side);
}

void DockManager::dockTabsAtEdge (std::unique_ptr<DockTabNode> tabs, DockSide side)
{
    if (tabs == nullptr)
        return;

    const auto wanted = orientationFor (side);

    // The root can hold the newcomer directly only if it already runs the right way. With two or
    // more children their arrangement moves into a wrapper: docking left of a vertical root [A, B]
    // gives a horizontal root [new, vertical [A, B]]. With fewer there is no arrangement to keep,
    // so the root is just turned.
    if (root->getOrientation() != wanted)
    {
        if (root->getNumChildren() >= 2)
        {
            // The sizes are taken before the children move: each removal lays
            // the root out again and would rescale the ones left behind.
            auto wrapper = std::make_unique<DockSplitNode> (*this, root->getOrientation());
            const auto sizes = root->getSizes();

            for (size_t i = 0; root->getNumChildren() > 0; ++i)
                wrapper->insertChild (root->removeChild (0), sizes[i], -1);

            root->setOrientation (wanted);
            root->insertChild (std::move (wrapper), 200, -1);
        }
        else
        {
            root->setOrientation (wanted);
        }
    }

    root->insertChild (std::move (tabs), 220, comesFirst (side) ? 0 : -1);
    simplifyTree();
}

void DockManager::dockTabsRelative (std::unique_ptr<DockTabNode> tabs, DockTabNode* target, DockSide side)
{
    if (tabs == nullptr || target == nullptr)
        return;

    if (side == centre)
    {
        // This is a copy, because removePanel() changes the node's own list during the loop.
        const auto moving = tabs->getPanels();

        for (auto* panel : moving)
        {
            tabs->removePanel (panel);
            target->addPanel (panel);
        }

        simplifyTree();
        return;
    }

    auto* parent = parentSplitOf (target);

    if (parent == nullptr)
        return;

    const auto index = parent->indexOf (target);
    const auto size = parent->getSizes()[(size_t) index];
    const auto wanted = orientationFor (side);

    if (parent->getOrientation() == wanted)
    {
        // The newcomer asks for half the target's size but at least 60: a target of 300 gives 150,
        // one of 100 gives 60.
        parent->insertChild (std::move (tabs), juce::jmax (60, size / 2), comesFirst (side) ? index : index + 1);
    }
    else
    {
        // The parent runs the other way, so a new split takes over the target's slot and size,
        // with target and newcomer sharing it equally. Index and size were read above because
        // removing the target changes both lists.
        auto targetNode = parent->removeChild (index);
        auto split = std::make_unique<DockSplitNode> (*this, wanted);

        if (comesFirst (side))
        {
            split->insertChild (std::move (tabs), 100, -1);
            split->insertChild (std::move (targetNode), 100, -1);
        }
        else
        {
            split->insertChild (std::move (targetNode), 100, -1);
            split->insertChild (std::move (tabs), 100, -1);
        }

        parent->insertChild (std::move (split), size, index);
    }

    simplifyTree();
}

// Brings the tree back to its normal form after a change: empty tab nodes go, a split left with
// one child is replaced by that child, and floating windows without panels are destroyed. For root
// [A, split [B, C]] with C empty, the first pass drops C and puts B in the split's slot; the
// second finds nothing to do and ends the loop. Tab node and window pointers taken earlier may be
// dead after this call.
void DockManager::simplifyTree()
{
    // Removes empty tab nodes below a split node, the children last first.
    std::function<bool (DockSplitNode&)> prune = [&prune] (DockSplitNode& node)
    {
        bool changed = false;

        // Counting down keeps the indexes still to be visited valid after a removal.
        for (int i = node.getNumChildren(); --i >= 0;)
        {
            auto* child = node.getChild (i);

            if (auto* tabs = dynamic_cast<DockTabNode*> (child))
            {
                if (tabs->isEmpty())
                {
                    node.removeChild (i);
                    changed = true;
                }
            }
            else if (auto* split = dynamic_cast<DockSplitNode*> (child))
            {
                // The call stands left of the ||, so the subtree is pruned even when changed is
                // already true.
                changed = prune (*split) || changed;
            }
        }

        return changed;
    };

    // The first non-root split node with exactly one child, depth first.
    std::function<DockSplitNode* (DockSplitNode&)> findSingle = [&findSingle, this] (DockSplitNode& node) -> DockSplitNode*
    {
        if (&node != root.get() && node.getNumChildren() == 1)
            return &node;

        for (int i = 0; i < node.getNumChildren(); ++i)
            if (auto* split = dynamic_cast<DockSplitNode*> (node.getChild (i)))
                if (auto* found = findSingle (*split))
                    return found;

        return nullptr;
    };

    // Each pass replaces at most one single-child split, and doing so can expose another, hence
    // the repetition. The limit of 64 guarantees an end.
    for (int pass = 0; pass < 64; ++pass)
    {
        auto changed = prune (*root);

        if (auto* single = findSingle (*root))
        {
            if (auto* parent = parentSplitOf (single))
            {
                // The child takes the node's place and size; its new siblings
                // keep theirs (each step lays the parent out again).
                const auto index = parent->indexOf (single);
                const auto sizes = parent->getSizes();
                auto onlyChild = single->removeChild (0);
                parent->removeChild (index);  // destroys the emptied split node
                parent->insertChild (std::move (onlyChild), sizes[(size_t) index], index);
                parent->setSizes (sizes);
                changed = true;
            }
        }

        for (auto it = floatingWindows.begin(); it != floatingWindows.end();)
        {
            auto* node = (*it)->getTabNode();

            if (node == nullptr || node->isEmpty())
            {
                // Clears the drag's pointer before the window it refers to is destroyed.
                if (dragWindow == it->get())
                    dragWindow = nullptr;

                it = floatingWindows.erase (it);
                changed = true;
            }
            else
            {
                ++it;
            }
        }

        if (! changed)
            break;
    }

    root->resized();
}

// ---- maximised state ---------------------------------------------------------

void DockManager::toggleMaximised (DockTabNode* node)
{
    // While a node is maximised, a call restores it whichever node was passed in.
    if (maximizedNode != nullptr)
    {
        restoreMaximizedNode();
        return;
    }

    auto* parent = parentSplitOf (node);

    if (node == nullptr || parent == nullptr)
        return;

    // Everything needed to undo this is recorded before the node leaves its parent.
    // maximizedHolder then owns the node, while maximizedNode only marks it as the one on show.
    // The parent is a plain pointer into the tree, and the index fits its children as they are
    // now, so the tree must not be rearranged until restoreMaximizedNode() has run.
    maximizedParent = parent;
    maximizedIndex = parent->indexOf (node);
    maximizedSize = parent->getSizes()[(size_t) maximizedIndex];
    maximizedParentSizes = parent->getSizes();
    maximizedHolder = parent->removeChild (maximizedIndex);
    maximizedNode = node;
    addAndMakeVisible (*node);
    resized();
}

void DockManager::restoreMaximizedNode()
{
    if (maximizedNode == nullptr)
        return;

    removeChildComponent (maximizedNode);

    if (maximizedParent != nullptr && maximizedHolder != nullptr)
    {
        maximizedParent->insertChild (std::move (maximizedHolder), maximizedSize, maximizedIndex);

        // Taking the node out gave its neighbours its room; they get back the
        // sizes they had, so maximising and restoring leaves the layout as it was.
        if (maximizedParent->getNumChildren() == (int) maximizedParentSizes.size())
            maximizedParent->setSizes (maximizedParentSizes);
    }

    // Cleared before resized(), which would otherwise stretch the node over the whole area again
    // instead of showing root.
    maximizedNode = nullptr;
    maximizedHolder = nullptr;
    maximizedParent = nullptr;
    maximizedIndex = maximizedSize = 0;
    maximizedParentSizes.clear();
    resized();
}

// ---- floating windows ----------------------------------------------------------

FloatingDockWindow* DockManager::getFloatingWindow (int index) const
{
    return juce::isPositiveAndBelow (index, (int) floatingWindows.size()) ? floatingWindows[(size_t) index].get() : nullptr;
}

FloatingDockWindow* DockManager::floatPanel (DockablePanel* panel, juce::Rectangle<int> screenBounds)
{
    if (panel == nullptr)
        return nullptr;

    restoreMaximizedNode();
    detachPanelFromLayout (panel);

    auto tabs = std::make_unique<DockTabNode> (*this);
    tabs->addPanel (panel);

    auto window = std::make_unique<FloatingDockWindow> (*this);
    window->setTabNode (std::move (tabs));
    window->setBounds (screenBounds);
    auto* raw = window.get();
    floatingWindows.push_back (std::move (window));
    // Removes the tab node or floating window the panel may have left empty. The new window holds
    // a panel, so it survives and the returned pointer is valid.
    simplifyTree();
    return raw;
}

void DockManager::closeFloatingWindow (FloatingDockWindow* window)
{
    if (window == nullptr || window->getTabNode() == nullptr)
        return;

    // A copy, because closing the last panel makes simplifyTree() destroy the window and its node.
    // From here on neither is touched, only the panels. Those that cannot be closed return to the
    // docked tree.
    const auto list = window->getTabNode()->getPanels();

    for (auto* panel : list)
    {
        if (panel->isClosable())
        {
            closePanel (panel);
        }
        else
        {
            detachPanelFromLayout (panel);
            firstTabNodeOrCreate()->addPanel (panel);
        }
    }

    simplifyTree();
}

// ---- drags ---------------------------------------------------------------------

void DockManager::startPanelDrag (DockablePanel* panel)
{
    if (panel == nullptr || dragMode != 0)
        return;

    restoreMaximizedNode();
    // The drag mode is 0 for none, 1 for a panel with its ghost and 2 for a whole floating window.
    dragMode = 1;
    dragPanel = panel;

    const auto mouse = juce::Desktop::getInstance().getMainMouseSource().getScreenPosition().roundToInt();
    ghost = std::make_unique<DockDragGhost> (&theme, panel->getTitle());
    ghost->addToDesktop (juce::ComponentPeer::windowIsTemporary | juce::ComponentPeer::windowIgnoresMouseClicks);
    ghost->setTopLeftPosition (mouse + juce::Point<int> (10, 14));
    ghost->setVisible (true);

    beginFollowingDrag (mouse);
}

void DockManager::startWindowDrag (FloatingDockWindow* window)
{
    if (window == nullptr || dragMode != 0)
        return;

    restoreMaximizedNode();
    dragMode = 2;
    dragWindow = window;

    const auto mouse = juce::Desktop::getInstance().getMainMouseSource().getScreenPosition().roundToInt();
    // Remembers where the window was grabbed, so it does not jump to the mouse. With the mouse at
    // (500, 300) and the window at (460, 290) the offset is (40, 10); a move to (520, 310) then
    // puts the window at (480, 300).
    dragOffset = mouse - window->getScreenPosition();

    beginFollowingDrag (mouse);
}

void DockManager::beginFollowingDrag (juce::Point<int> mouse)
{
    if (! overlay->isOnDesktop())
        overlay->addToDesktop (juce::ComponentPeer::windowIsTemporary | juce::ComponentPeer::windowIgnoresMouseClicks);

    overlay->setBounds (getScreenBounds());
    overlay->setVisible (true);
    overlay->toFront (false);

    updateDragOverlay (mouse);
    // The drag begins on some other component, which gets the mouse events; a global listener is
    // how mouseDrag() and mouseUp() here see them too. stopDragging() removes it.
    juce::Desktop::getInstance().addGlobalMouseListener (this);
}

void DockManager::updateDragOverlay (juce::Point<int> p)
{
    auto& o = *overlay;
    const auto previousSide = o.hoverSide;
    const auto previousEdge = o.hoverEdge;
    const auto previousPreview = o.preview;

    o.clear();
    o.repaint();

    const auto screen = getScreenBounds();
    const auto w = screen.getWidth(), h = screen.getHeight(), g = theme.guideSize;

    // Guide positions are relative to the overlay, which covers exactly this component. Edge
    // guides sit 14 pixels inside the border: at 1000 by 600 with a guide size of 32, the left one
    // is at (14, 284) and the right one at (954, 284).
    o.addGuide (left, { 14, h / 2 - g / 2, g, g }, true);
    o.addGuide (right, { w - g - 14, h / 2 - g / 2, g, g }, true);
    o.addGuide (top, { w / 2 - g / 2, 14, g, g }, true);
    o.addGuide (bottom, { w / 2 - g / 2, h - g - 14, g, g }, true);

    dropTarget = nullptr;

    if (screen.contains (p))
    {
        std::vector<DockTabNode*> nodes;
        root->collectTabNodes (nodes);

        // Only docked nodes can be drop targets; floating windows are not searched.
        for (auto* node : nodes)
            if (root->isVisible() && node->getScreenBounds().contains (p))
            {
                dropTarget = node;
                break;
            }
    }

    juce::Rectangle<int> targetBounds;

    if (dropTarget != nullptr)
    {
        targetBounds = dropTarget->getScreenBounds() - screen.getPosition();
        const auto cx = targetBounds.getX() + targetBounds.getWidth() / 2, cy = targetBounds.getY() + targetBounds.getHeight() / 2;
        // The five inner guides form a cross around the target's middle, one guide plus one gap
        // apart. They exist only with a target, so hovering over one implies valid targetBounds.
        const auto step = g + theme.guideGap;
        const juce::Rectangle<int> middle (cx - g / 2, cy - g / 2, g, g);

        o.addGuide (centre, middle, false);
        o.addGuide (left, middle.translated (-step, 0), false);
        o.addGuide (right, middle.translated (step, 0), false);
        o.addGuide (top, middle.translated (0, -step), false);
        o.addGuide (bottom, middle.translated (0, step), false);
    }

    const auto local = p - screen.getPosition();

    if (const auto* guide = o.guideAt (local))
    {
        o.hoverSide = guide->side;
        o.hoverEdge = guide->edge;
    }

    if (o.hoverSide != none)
    {
        const auto area = o.hoverEdge ? juce::Rectangle<int> (0, 0, w, h) : targetBounds;
        const auto x = area.getX(), y = area.getY(), aw = area.getWidth(), ah = area.getHeight();

        switch (o.hoverSide)
        {
            case left:   o.preview = { x, y, aw / 2, ah }; break;
            // Subtracting the halved width keeps the preview flush with the far edge for odd
            // sizes: a width of 101 gives a start at 51 and a width of 50. The bottom case does
            // the same with the height.
            case right:  o.preview = { x + aw - aw / 2, y, aw / 2, ah }; break;
            case top:    o.preview = { x, y, aw, ah / 2 }; break;
            case bottom: o.preview = { x, y + ah - ah / 2, aw, ah / 2 }; break;
            case centre:
            case none:
            default:     o.preview = area; break;
        }
    }

    if (o.hoverSide != previousSide || o.hoverEdge != previousEdge || o.preview != previousPreview)
        o.repaint();
}

void DockManager::mouseDrag (const juce::MouseEvent& event)
{
    if (dragMode == 0)
        return;

    const auto p = event.getScreenPosition();

    if (dragMode == 2 && dragWindow != nullptr)
        dragWindow->setTopLeftPosition (p - dragOffset);
    else if (dragMode == 1 && ghost != nullptr)
        ghost->setTopLeftPosition (p + juce::Point<int> (10, 14));

    updateDragOverlay (p);
}

void DockManager::mouseUp (const juce::MouseEvent& event)
{
    if (dragMode != 0)
        finishDrag (event.getScreenPosition());
}

void DockManager::finishDrag (juce::Point<int> p)
{
    if (dragMode == 0)
        return;

    // Guides and drop target are worked out afresh for the release point, which may differ from
    // the last drag event.
    updateDragOverlay (p);
    const auto* guide = overlay->guideAt (p - getScreenPosition());
    const auto side = guide != nullptr ? guide->side : none;
    const auto edge = guide != nullptr && guide->edge;
    auto* target = dropTarget;

    if (dragMode == 2 && dragWindow != nullptr && side != none)
    {
        // Docking ends in simplifyTree(), which destroys the emptied window and clears dragWindow.
        // The local pointer is therefore only compared with the remaining windows below and not
        // followed.
        auto* window = dragWindow;
        auto tabs = window->releaseTabNode();

        if (edge)
            dockTabsAtEdge (std::move (tabs), side);
        else
            dockTabsRelative (std::move (tabs), target, side);

        dragWindow = nullptr;
        floatingWindows.erase (std::remove_if (floatingWindows.begin(), floatingWindows.end(),
                                               [window] (const auto& w) { return w.get() == window; }),
                               floatingWindows.end());
    }
    else if (dragMode == 1 && dragPanel != nullptr)
    {
        if (side != none)
        {
            if (edge)
                dockPanelAtEdge (dragPanel, side);
            else
                dockPanel (dragPanel, target, side);
        }
        else if (! getScreenBounds().contains (p))
        {
            // Released outside the manager, the panel gets a window placed so that the mouse is 60
            // pixels in and 12 down from its corner: a release at (900, 500) opens it at (840,
            // 488). Released inside but off the guides, it stays where it was.
            floatPanel (dragPanel, { p.x - 60, p.y - 12, 360, 240 });
        }
    }

    stopDragging();
}

void DockManager::stopDragging()
{
    juce::Desktop::getInstance().removeGlobalMouseListener (this);
    overlay->clear();
    overlay->setVisible (false);
    ghost = nullptr;
    dragMode = 0;
    dropTarget = nullptr;
    dragPanel = nullptr;
    dragWindow = nullptr;
}

// ---- layout tree ---------------------------------------------------------------

int DockManager::sizeAt (const juce::StringArray& sizes, int index)
{
    // Read as C's atoi does: blanks, a sign, digits up to the first other character.
    return juce::isPositiveAndBelow (index, sizes.size()) ? std::atoi (sizes[index].toRawUTF8()) : 100;
}

std::unique_ptr<DockNode> DockManager::loadNode (const juce::ValueTree& tree)
{
    if (! tree.isValid())
        return nullptr;

    if (tree.hasType (ids::Tabs))
    {
        auto tabs = std::make_unique<DockTabNode> (*this);
        const auto active = (int) tree.getProperty (ids::ActiveIndex, -1);

        for (const auto& child : tree)
        {
            if (! child.hasType (ids::Panel))
                continue;

            auto* panel = findPanel (child.getProperty (ids::PanelId).toString());

            // A panel the file names twice is placed once, where it first appears.
            if (panel != nullptr && dynamic_cast<DockTabNode*> (panel->getParentComponent()) == nullptr)
                tabs->addPanel (panel);
        }

        // Set only after the panels are in, since the index refers to them.
        tabs->setActiveIndex (active);
        return tabs;
    }

    if (tree.hasType (ids::Split))
    {
        const auto orientation = tree.getProperty (ids::Orientation).toString() == "vertical" ? DockSplitNode::vertical
                                                                                                : DockSplitNode::horizontal;
        auto split = std::make_unique<DockSplitNode> (*this, orientation);
        const auto sizes = juce::StringArray::fromTokens (tree.getProperty (ids::Sizes).toString(), ",", {});

        // Sizes are matched by position in the file, not in the new split, so a skipped child does
        // not shift the rest. With "120,80,200" and an unknown second child, the others still get
        // 120 and 200.
        for (int i = 0; i < tree.getNumChildren(); ++i)
            if (auto node = loadNode (tree.getChild (i)))
                split->insertChild (std::move (node), sizeAt (sizes, i), -1);

        return split;
    }

    return nullptr;
}

juce::ValueTree DockManager::saveLayout()
{
    // A maximised node is outside the tree and would be absent from the saved layout.
    restoreMaximizedNode();

    juce::ValueTree layout (ids::Layout);
    // The root's state must be the first child, because restoreLayout() reads child 0 as the
    // docked tree.
    layout.appendChild (root->saveState(), nullptr);

    juce::ValueTree floating (ids::Floating);

    for (auto& window : floatingWindows)
    {
        juce::ValueTree entry (ids::Window);
        const auto bounds = window->getScreenBounds();
        entry.setProperty (ids::X, bounds.getX(), nullptr);
        entry.setProperty (ids::Y, bounds.getY(), nullptr);
        entry.setProperty (ids::W, bounds.getWidth(), nullptr);
        entry.setProperty (ids::H, bounds.getHeight(), nullptr);

        if (auto* node = window->getTabNode())
            entry.appendChild (node->saveState(), nullptr);

        floating.appendChild (entry, nullptr);
    }

    layout.appendChild (floating, nullptr);
    return layout;
}

bool DockManager::restoreLayout (const juce::ValueTree& layout)
{
    if (! layout.hasType (ids::Layout))
        return false;

    restoreMaximizedNode();

    // loadNode() skips a panel whose parent is a tab node, so the panels have to leave the old
    // arrangement before the new one is read.
    for (auto* panel : panels)
        detachPanelFromLayout (panel);

    floatingWindows.clear();
    removeChildComponent (root.get());
    root = std::make_unique<DockSplitNode> (*this, DockSplitNode::horizontal);
    addAndMakeVisible (*root);

    const auto first = layout.getChild (0);

    // The outermost split is read into the existing root rather than through loadNode(), since
    // root must stay a direct DockSplitNode. A lone tab node becomes its only child.
    if (first.hasType (ids::Split))
    {
        root->setOrientation (first.getProperty (ids::Orientation).toString() == "vertical" ? DockSplitNode::vertical
                                                                                              : DockSplitNode::horizontal);
        const auto sizes = juce::StringArray::fromTokens (first.getProperty (ids::Sizes).toString(), ",", {});

        for (int i = 0; i < first.getNumChildren(); ++i)
            if (auto node = loadNode (first.getChild (i)))
                root->insertChild (std::move (node), sizeAt (sizes, i), -1);
    }
    else if (first.hasType (ids::Tabs))
    {
        root->insertChild (loadNode (first), 200, -1);
    }

    for (const auto& floating : layout)
    {
        if (! floating.hasType (ids::Floating))
            continue;

        for (const auto& entry : floating)
        {
            if (! entry.hasType (ids::Window) || entry.getNumChildren() == 0)
                continue;

            // A floating window takes a single tab node. Anything else is dropped along with its
            // nodes, and panels it named count as unplaced in the last step below.
            auto node = loadNode (entry.getChild (0));
            auto* tabs = dynamic_cast<DockTabNode*> (node.get());

            if (tabs == nullptr || tabs->isEmpty())
                continue;

            auto window = std::make_unique<FloatingDockWindow> (*this);
            // Ownership moves from the base-class pointer to one of the derived type. tabs points
            // to the same object, so node must let go first or it would be deleted twice.
            node.release();
            window->setTabNode (std::unique_ptr<DockTabNode> (tabs));
            window->setBounds ((int) entry.getProperty (ids::X, 100), (int) entry.getProperty (ids::Y, 100),
                               (int) entry.getProperty (ids::W, 360), (int) entry.getProperty (ids::H, 240));
            floatingWindows.push_back (std::move (window));
        }
    }

    // Panels the file does not name, in creation order: closed when closable,
    // else into the first tab node. A copy of the list is walked, since
    // closing takes a panel out of it.
    juce::Array<DockablePanel*> inCreationOrder;
    for (auto* panel : panels)
        inCreationOrder.add (panel);

    for (auto* panel : inCreationOrder)
    {
        // Floating windows are searched too, so a panel restored into one counts as placed.
        if (findTabNodeOf (panel) != nullptr)
            continue;

        if (panel->isClosable())
            closePanel (panel);
        else
            firstTabNodeOrCreate()->addPanel (panel);
    }

    // Tab nodes whose saved panels no longer exist were loaded empty and are removed here.
    simplifyTree();
    resized();
    return true;
}

void DockManager::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (theme.background));
}

void DockManager::resized()
{
    // Either the maximised node or root fills the area. Root is hidden meanwhile, which also keeps
    // its nodes from becoming drop targets in updateDragOverlay().
    if (maximizedNode != nullptr)
    {
        root->setVisible (false);
        maximizedNode->setBounds (getLocalBounds());
        maximizedNode->toFront (false);
    }
    else
    {
        root->setVisible (true);
        root->setBounds (getLocalBounds());
    }
}

} // namespace docking
