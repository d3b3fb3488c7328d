#pragma once

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

/** The patches the program carries as examples, embedded at build time: each
    resource as (resource name, text), in the order of the embedded list. The
    menu offers the entries whose name contains "wrk" and numbers each by its
    position, so a resource that is no patch keeps the patches' numbers. */
class ExamplePatches
{
public:
    static std::vector<std::pair<juce::String, juce::String>> getAll();
};
