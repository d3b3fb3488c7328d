/*
 * Works out which part of the canvas one timer tick repaints. areaToRepaint hashes the cables with
 * describeCables and compares the result with lastCables: a difference gives the whole canvas,
 * equality just the bounds of the visible children.
 */
#include "ui/patch/CanvasRepaintTick.h"

#include "graph/Connection.h"
#include "graph/Module.h"
#include "ui/patch/LookHash.h"

juce::uint64 CanvasRepaintTick::describeCables (const Module* root, bool cablesShown)
{
    LookHash hash;
    hash.add (cablesShown ? 1 : 0);

    if (! cablesShown || root == nullptr || root->connections == nullptr)
        return hash.value;

    hash.add ((juce::uint64) (juce::pointer_sized_uint) root);

    for (const auto* cable : *root->connections)
    {
        hash.add ((juce::uint64) (juce::pointer_sized_uint) cable);

        if (cable == nullptr)
            continue;

        hash.add (cable->startPoint).add (cable->endPoint);
        // One bit for each state keeps the sums distinct: a selected cable with both ends attached
        // adds 1 + 2 + 4 = 7, an unselected one 6.
        hash.add ((cable->selected ? 1u : 0u) | (cable->sourceModule != nullptr ? 2u : 0u) | (cable->targetModule != nullptr ? 4u : 0u));
    }

    return hash.value;
}

juce::RectangleList<int> CanvasRepaintTick::areaToRepaint (juce::Component& canvas, const Module* root, bool cablesShown)
{
    const auto cables = describeCables (root, cablesShown);

    if (! painted || cables != lastCables)
    {
        painted = true;
        lastCables = cables;
        return juce::RectangleList<int> (canvas.getLocalBounds());
    }

    juce::RectangleList<int> area;

    for (auto* child : canvas.getChildren())
        if (child->isVisible())
            area.addWithoutMerging (child->getBoundsInParent());

    area.clipTo (canvas.getLocalBounds());
    return area;
}
