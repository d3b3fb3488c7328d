/*
 * Keeps children and sizes as parallel lists, with one splitter fewer than there are children, and
 * turns the sizes into bounds. Inserting, removing, resizing, turning the axis and moving a
 * splitter all edit this state first and then call resized, which rescales the sizes to the room
 * available and places children and bars. Saving, the empty test and the collection of tab nodes
 * recurse through the children in order.
 */
#include "app/docking/DockSplitNode.h"

#include "app/docking/DockManager.h"

namespace docking
{

DockSplitNode::DockSplitNode (DockManager& owner, int axis)
    : manager (owner), orientation (axis)
{
}

DockSplitNode::~DockSplitNode()
{
    // The bars go first because their onDrag callbacks hold a pointer to this node.
    splitters.clear();
    children.clear();
}

void DockSplitNode::setOrientation (int newOrientation)
{
    if (orientation == newOrientation)
        return;

    orientation = newOrientation;
    // A splitter takes its axis in its constructor, so a new orientation needs new bars. The sizes
    // stay and act as weights along the new axis.
    rebuildSplitters();
    resized();
}

void DockSplitNode::insertChild (std::unique_ptr<DockNode> node, int size, int index)
{
    if (node == nullptr)
        return;

    if (index < 0 || index > (int) children.size())
        index = (int) children.size();

    // This must come before the move below, which leaves node null.
    addAndMakeVisible (*node);
    children.insert (children.begin() + index, std::move (node));
    // The size is a weight until resized rescales it: 300, 300 and a new 200 in 600 available
    // pixels become 225, 225 and 150.
    sizes.insert (sizes.begin() + index, size);
    rebuildSplitters();
    resized();
}

std::unique_ptr<DockNode> DockSplitNode::removeChild (int index)
{
    if (! juce::isPositiveAndBelow (index, (int) children.size()))
        return nullptr;

    // Moving the pointer out first keeps the erase from destroying the node, which then belongs to
    // the caller. The remaining children are rescaled to fill the gap.
    auto node = std::move (children[(size_t) index]);
    children.erase (children.begin() + index);
    sizes.erase (sizes.begin() + index);
    removeChildComponent (node.get());
    rebuildSplitters();
    resized();
    return node;
}

DockNode* DockSplitNode::getChild (int index) const
{
    return juce::isPositiveAndBelow (index, (int) children.size()) ? children[(size_t) index].get() : nullptr;
}

int DockSplitNode::indexOf (const DockNode* node) const
{
    for (size_t i = 0; i < children.size(); ++i)
        if (children[i].get() == node)
            return (int) i;

    return -1;
}

void DockSplitNode::setSizes (const std::vector<int>& newSizes)
{
    if (newSizes.size() != sizes.size())
        return;

    sizes = newSizes;
    resized();
}

DockSplitter* DockSplitNode::getSplitter (int index) const
{
    return juce::isPositiveAndBelow (index, (int) splitters.size()) ? splitters[(size_t) index].get() : nullptr;
}

// Destroys every bar, so it must not run from inside a bar's onDrag. moveSplitter keeps to this by
// changing sizes and calling resized alone.
void DockSplitNode::rebuildSplitters()
{
    while (! splitters.empty())
        splitters.pop_back();

    for (size_t i = 0; i + 1 < children.size(); ++i)
    {
        auto splitter = std::make_unique<DockSplitter> (&manager.getTheme(), orientation);
        // The captured index stays right because each insertion or removal rebuilds all the bars.
        splitter->onDrag = [this, i] (int delta) { moveSplitter ((int) i, delta); };
        addAndMakeVisible (*splitter);
        splitters.push_back (std::move (splitter));
    }
}

void DockSplitNode::moveSplitter (int index, int delta)
{
    if (index < 0 || index + 1 >= (int) children.size())
        return;

    // What one neighbour gains the other loses, so the sum is unchanged. From 200 and 100, a delta
    // of 30 gives 230 and 70, while 50 would leave 50 and is refused whole, not clamped.
    const auto first = sizes[(size_t) index] + delta, second = sizes[(size_t) index + 1] - delta;

    if (first < minimumDragSize || second < minimumDragSize)
        return;

    sizes[(size_t) index] = first;
    sizes[(size_t) index + 1] = second;
    resized();
}

juce::ValueTree DockSplitNode::saveState() const
{
    juce::ValueTree state (ids::Split);
    state.setProperty (ids::Orientation, orientation == vertical ? "vertical" : "horizontal", nullptr);

    juce::StringArray sizeTexts;

    for (auto size : sizes)
        sizeTexts.add (juce::String (size));

    state.setProperty (ids::Sizes, sizeTexts.joinIntoString (","), nullptr);

    for (const auto& child : children)
        state.appendChild (child->saveState(), nullptr);

    return state;
}

bool DockSplitNode::isEmpty() const
{
    for (const auto& child : children)
        if (! child->isEmpty())
            return false;

    return true;
}

void DockSplitNode::collectTabNodes (std::vector<DockTabNode*>& result)
{
    for (const auto& child : children)
        child->collectTabNodes (result);
}

void DockSplitNode::resized()
{
    const auto n = (int) children.size();

    if (n == 0)
        return;

    const auto thickness = manager.getTheme().splitterThickness;
    const auto extent = orientation == horizontal ? getWidth() : getHeight();
    const auto cross = orientation == horizontal ? getHeight() : getWidth();
    // One bar lies between each pair: three children in 608 pixels with bars of 4 share 600.
    const auto available = extent - (juce::jmax (n, 1) - 1) * thickness;

    // Leaving here without touching sizes preserves the weights while the node has no usable
    // extent, such as before its first layout.
    if (available <= 0)
        return;

    juce::int64 sum = 0;

    for (auto size : sizes)
        sum += juce::jmax (0, size);

    // With no positive size to scale, the children get equal shares; a remainder from the division
    // goes to the last child in the next step.
    if (sum == 0)
    {
        for (auto& size : sizes)
            size = available / juce::jmax (n, 1);

        sum = (juce::int64) (available / juce::jmax (n, 1)) * (juce::int64) sizes.size();
    }

    // The last child takes what the others leave, so rounding loses no pixel: weights 1, 1, 1 in
    // 200 pixels become 67, 67 and 66. Results are written back to sizes, so the next layout
    // starts from pixels.
    if (sum != available && sum > 0)
    {
        const auto factor = (double) available / (double) sum;
        int others = 0;

        for (int i = 0; i < n - 1; ++i)
        {
            sizes[(size_t) i] = juce::jmax (minimumChildSize, (int) std::lround ((double) sizes[(size_t) i] * factor));
            others += sizes[(size_t) i];
        }

        sizes[(size_t) n - 1] = juce::jmax (minimumChildSize, available - others);
    }

    int position = 0;

    for (int i = 0; i < n; ++i)
    {
        const auto size = sizes[(size_t) i];
        children[(size_t) i]->setBounds (orientation == horizontal ? juce::Rectangle<int> (position, 0, size, cross)
                                                                   : juce::Rectangle<int> (0, position, cross, size));
        position += size;

        // Null after the last child, which has no bar behind it.
        if (auto* splitter = getSplitter (i))
        {
            splitter->setBounds (orientation == horizontal ? juce::Rectangle<int> (position, 0, thickness, cross)
                                                           : juce::Rectangle<int> (0, position, cross, thickness));
            position += thickness;
        }
    }
}

} // namespace docking
