/*
 * Gathers flagged controls from nested modules and moves them, as components, into one box per
 * parent module on a canvas, then moves them home again. build starts with tearDown, lets collect
 * walk the tree and records each control's origin in proxies before touching it. tearDown replays
 * those records and deletes the boxes last. The controls are borrowed; only the boxes are owned
 * here.
 */
#include "ui/patch/RootLevelControls.h"

#include "graph/Module.h"

#include <algorithm>

namespace
{
    void visit (Module& node, Module* instrument, Module* root, RootLevelControls::Collected& collected)
    {
        // Passed by value, so a nested instrument replaces the outer one for its own subtree only;
        // it stays null where there is none.
        if (node.isInstrument)
            instrument = &node;

        if (node.modules == nullptr)
            return;

        for (auto* child : *node.modules)
        {
            if (child == nullptr)
                continue;

            if (&node != root && child->displayAtRootLevel && child->getLayer() == Module::CONTROLS)
            {
                // Looked up anew for each control, because the recursion below can add entries and
                // reallocate the vector.
                auto& list = collected.controls;
                auto entry = std::find_if (list.begin(), list.end(), [&node] (const auto& e) { return e.first == &node; });

                if (entry == list.end())
                    entry = list.emplace (list.end(), &node, std::vector<Module*>());

                entry->second.push_back (child);
                collected.instrumentRoots[&node] = instrument;
            }

            if (child->modules != nullptr && ! child->modules->empty())
                visit (*child, instrument, root, collected);
        }
    }

    /** The mouse listener reaches the group from the control and its children. */
    void listenDeep (juce::Component& control, juce::MouseListener* listener, bool add)
    {
        if (add)
            control.addMouseListener (listener, true);
        else
            control.removeMouseListener (listener);
    }
}

RootLevelControls::Collected RootLevelControls::collect (Module* root)
{
    Collected collected;

    if (root != nullptr)
        visit (*root, nullptr, root, collected);

    return collected;
}

RootLevelControls::~RootLevelControls()
{
    tearDown();
}

void RootLevelControls::build (juce::Component& canvas, Module* root, bool locked)
{
    tearDown();
    const auto collected = collect (root);
    int runningY = margin;

    for (const auto& [parent, found] : collected.controls)
    {
        // Added from low to high zIndex, so a higher one ends up in front; equal values keep the
        // order of the patch.
        auto controls = found;
        std::stable_sort (controls.begin(), controls.end(), [] (const Module* a, const Module* b) { return a->zIndex < b->zIndex; });

        const auto instrument = collected.instrumentRoots.count (parent) > 0 ? collected.instrumentRoots.at (parent) : nullptr;
        auto group = std::make_unique<RootLevelGroup> (*parent, instrument, groups);
        auto& box = *group;

        int cursorX = margin, right = margin, bottom = top;

        for (auto* control : controls)
        {
            // Must come before layer, position and parent change below, or tearDown would restore
            // the lifted state.
            proxies.push_back ({ control, control->getParentComponent(), control->getPosition(), (int) control->currentLayer });
            control->setCurrentLayer (Module::CONTROLS);
            control->setLocked (locked);

            // A negative surface coordinate means no stored place, and such controls form a row:
            // widths 40 and 60 land at x 10 and 55 (10 + 40 + 5), which makes right 115 and the
            // box 150 wide.
            if (control->surfaceX >= 0 && control->surfaceY >= 0)
            {
                control->setTopLeftPosition (control->surfaceX, control->surfaceY);
            }
            else
            {
                control->setTopLeftPosition (cursorX, top);
                cursorX += control->getWidth() + gap;
            }

            control->setVisible (true);
            box.addAndMakeVisible (control);
            listenDeep (*control, &box, true);
            right = std::max (right, control->getRight());
            bottom = std::max (bottom, control->getBottom());
        }

        bottom += margin;

        int width = right < 141 ? minimumGroupWidth : right + margin;
        int height = bottom;

        if (parent->surfaceWidth > 0 && parent->surfaceHeight > 0)
        {
            width = std::max (width, parent->surfaceWidth);
            height = std::max (height, parent->surfaceHeight);
        }

        const bool placed = parent->surfaceX >= 0 && parent->surfaceY >= 0;
        box.setBounds (placed ? parent->surfaceX : margin, placed ? parent->surfaceY : runningY, width, height);
        canvas.addAndMakeVisible (box);
        box.setLocked (locked);

        // Only boxes without a stored place use up the column: a height of 65 moves the next one
        // from y 10 to 85.
        if (! placed)
            runningY += height + margin;

        groups.push_back (std::move (group));
    }

    canvas.repaint();
}

void RootLevelControls::tearDown()
{
    for (const auto& proxy : proxies)
    {
        auto* control = proxy.module.getComponent();

        if (control == nullptr)
            continue;

        control->setCurrentLayer ((Module::Layer) proxy.homeLayer);
        control->setTopLeftPosition (proxy.homePosition);

        // The proxy does not say which group held the control, so each is tried; removing a
        // listener that was not added does nothing.
        for (auto& group : groups)
            listenDeep (*control, group.get(), false);

        // Adding to the home parent also takes the control out of its group. With no home left it
        // is only detached, before the group is deleted.
        if (auto* home = proxy.homeParent.getComponent())
        {
            control->setVisible (true);
            home->addChildComponent (control);
        }
        else if (auto* parent = control->getParentComponent())
        {
            parent->removeChildComponent (control);
        }
    }

    proxies.clear();

    while (! groups.empty())
        groups.pop_back();
}

void RootLevelControls::setLocked (bool locked)
{
    for (auto& group : groups)
        group->setLocked (locked);
}
