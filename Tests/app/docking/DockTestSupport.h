/*
 * Gives docking tests a manager with a fixed area and turns its layout into one line of text. A
 * test adds panels, acts on the manager and compares describe() with an expected string. The text
 * comes from the saved layout, so a change that saving leaves out does not show in it.
 */
#pragma once

#include "app/docking/DockManager.h"

#include <gtest/gtest.h>

namespace docktest
{
    using namespace docking;

    /** A manager of a fixed size with panels named after their ids. */
    struct Dock
    {
        Dock (int width = 1000, int height = 600) { manager.setBounds (0, 0, width, height); }

        DockablePanel* add (const juce::String& id, DockSide side = centre)
        {
            return manager.createPanel (id, id, std::make_unique<juce::Component> (id), side);
        }

        /** The tree as text: Split(h|v:sizes)[...] and Tabs(active:id,id). */
        juce::String describe() { return describe (manager.saveLayout().getChild (0)); }

        /* Recurses through the saved tree, where a Tabs node ends a branch. A horizontal split of
           panels a and b reads Split(h:sizes)[Tabs(0:a) Tabs(0:b)]. */
        static juce::String describe (const juce::ValueTree& node)
        {
            if (node.hasType (ids::Tabs))
            {
                juce::StringArray names;

                for (const auto& panel : node)
                    names.add (panel.getProperty (ids::PanelId).toString());

                return "Tabs(" + node.getProperty (ids::ActiveIndex).toString() + ":" + names.joinIntoString (",") + ")";
            }

            juce::StringArray children;

            for (const auto& child : node)
                children.add (describe (child));

            return "Split(" + juce::String (node.getProperty (ids::Orientation).toString() == "vertical" ? "v" : "h") + ":"
                   + node.getProperty (ids::Sizes).toString() + ")[" + children.joinIntoString (" ") + "]";
        }

        DockManager manager;
    };
}
