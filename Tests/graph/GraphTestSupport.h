#pragma once

#include "graph/Module.h"
#include "graph/Pin.h"

#include "Support/CapturedLog.h"

#include <juce_core/juce_core.h>

#include <vector>

/** Adds a new placed and numbered pin of the given type to a module. */
inline Pin* addPinTo (Module& module, Terminal::TDirection direction, Terminal::TType type)
{
    auto* pin = new Pin (type);
    module.addPin (direction, pin);
    return pin;
}

/** A module built the way the catalogue does: index first, then the pins. */
inline Module* makeModule (juce::int64 index, const juce::String& name)
{
    auto* module = new Module (name);
    module->index = index;
    return module;
}
