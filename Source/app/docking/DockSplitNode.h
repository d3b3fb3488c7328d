#pragma once

#include "app/docking/DockNode.h"
#include "app/docking/DockSplitter.h"

#include <memory>
#include <vector>

namespace docking
{

class DockManager;

/** Lays its children (tab nodes and split nodes) out along one axis, with a
    splitter between each pair. sizes holds each child's extent as last laid
    out; restored sizes are weights that the next layout rescales.
    Message thread only. */
class DockSplitNode : public DockNode
{
public:
    static constexpr int horizontal = 0, vertical = 1;
    static constexpr int minimumChildSize = 40, minimumDragSize = 60;

    DockSplitNode (DockManager& manager, int orientation);
    ~DockSplitNode() override;

    int getOrientation() const noexcept { return orientation; }
    void setOrientation (int newOrientation);

    /** Inserts at index (below 0 or beyond the end: at the end) with size. */
    void insertChild (std::unique_ptr<DockNode> node, int size, int index);

    /** Takes the child at index out and hands it over; null for a bad index. */
    std::unique_ptr<DockNode> removeChild (int index);

    int getNumChildren() const noexcept { return (int) children.size(); }
    DockNode* getChild (int index) const;
    int indexOf (const DockNode* node) const;
    const std::vector<int>& getSizes() const noexcept { return sizes; }
    /** Replaces the sizes (one per child; otherwise nothing happens) and lays out. */
    void setSizes (const std::vector<int>& newSizes);
    int getNumSplitters() const noexcept { return (int) splitters.size(); }
    DockSplitter* getSplitter (int index) const;

    /** What dragging splitter i by delta pixels does: both neighbours change,
        or nothing when either would fall below 60 pixels. */
    void moveSplitter (int index, int delta);

    juce::ValueTree saveState() const override;
    bool isEmpty() const override;
    void collectTabNodes (std::vector<DockTabNode*>& result) override;

    void resized() override;

private:
    void rebuildSplitters();

    DockManager& manager;
    int orientation;
    std::vector<std::unique_ptr<DockNode>> children;
    std::vector<int> sizes;
    std::vector<std::unique_ptr<DockSplitter>> splitters;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DockSplitNode)
};

} // namespace docking
