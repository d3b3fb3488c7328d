/*
 * Gives the patch tests a root container that saves to and loads from a value tree, a reset
 * catalogue, a pin lookup and a way to run the message loop. Tests reset the catalogue before they
 * build modules, then usually save one PatchRoot and load its tree into another.
 */
#pragma once

#include "../GraphTestSupport.h"

#include "graph/Connection.h"
#include "graph/ModuleUtils.h"
#include "graph/PrefabFactory.h"

#include <juce_events/juce_events.h>

/** A root container that owns what a test loads into it. */
struct PatchRoot
{
    Module root { "root" };

    std::vector<Module*>& modules() { return *root.modules; }
    std::vector<Connection*>& cables() { return *root.connections; }

    juce::ValueTree save()
    {
        juce::ValueTree tree ("Module");
        ModuleUtils::saveStructure (root.modules, root.connections, &tree);
        return tree;
    }

    void load (juce::ValueTree tree)
    {
        ModuleUtils::loadStructure (root.modules, root.connections, &tree, nullptr, {});
    }
};

/** A fresh catalogue numbering from 1. */
inline PrefabFactory& freshCatalogue()
{
    auto* catalogue = PrefabFactory::getInstance();
    catalogue->reset();
    return *catalogue;
}

/* Returns the earliest match in pin order, or null when no pin fits. */
inline Pin* firstPin (Module& module, Terminal::TDirection direction, int type)
{
    for (auto* pin : module.pins)
        if (pin->direction == direction && (int) pin->getType() == type)
            return pin;

    return nullptr;
}

/** Lets queued asynchronous value listeners run. */
inline void runMessages()
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
}
