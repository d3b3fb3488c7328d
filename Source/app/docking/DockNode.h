#pragma once

#include "app/docking/DockTypes.h"

#include <vector>

namespace docking
{

class DockTabNode;

/** A node of the layout tree: a tab node (leaf) or a split node. */
class DockNode : public juce::Component
{
public:
    ~DockNode() override = default;

    /** The subtree in the form of the layout file. */
    virtual juce::ValueTree saveState() const = 0;

    /** A tab node without panels; a split node whose children are all empty (or that has none). */
    virtual bool isEmpty() const = 0;

    /** Appends the subtree's tab nodes, depth first, children in order. */
    virtual void collectTabNodes (std::vector<DockTabNode*>& result) = 0;
};

} // namespace docking
