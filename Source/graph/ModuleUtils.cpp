#include "graph/ModuleUtils.h"

#include "graph/Connection.h"
#include "graph/Module.h"
#include "graph/Pin.h"

#include <algorithm>

namespace
{
    bool holdsPinWithIndex (const Pin& keeper, juce::int64 index)
    {
        return std::any_of (keeper.connections.begin(), keeper.connections.end(),
                            [index] (const Pin* p) { return p != nullptr && p->index == index; });
    }

    bool sameCableByIndices (const Connection& cable, const Connection& other)
    {
        if (cable.sourcePin == nullptr || cable.targetPin == nullptr
            || cable.sourceModule == nullptr || cable.targetModule == nullptr)
            return false;

        return cable.sourcePin->index == other.sourcePin->index
            && cable.targetPin->index == other.targetPin->index
            && cable.sourceModule->index == other.sourceModule->index
            && cable.targetModule->index == other.targetModule->index;
    }
}

Pin* ModuleUtils::link (Pin* a, Pin* b)
{
    if (a == nullptr || b == nullptr || a->direction == b->direction)
        return nullptr;

    // Event links are held by the output, every other link by the input.
    const bool outputKeeps = a->getType() == Terminal::EVENT;
    Pin* keeper = (a->direction == Terminal::OUT) == outputKeeps ? a : b;
    Pin* kept = keeper == a ? b : a;

    if (holdsPinWithIndex (*keeper, kept->index))
        return nullptr;

    keeper->connections.push_back (kept);
    return keeper;
}

void ModuleUtils::addConnection (Module* sourceModule, Pin* a, Module* targetModule, Pin* b,
                                 std::vector<Connection*>* cables)
{
    if (a == nullptr || b == nullptr)
        return;

    juce::Logger::writeToLog (juce::String (static_cast<int> (a->getType())) + ", " + juce::String (static_cast<int> (a->direction))
                              + ", " + juce::String (static_cast<int> (b->getType())) + ", " + juce::String (static_cast<int> (b->direction)));

    if (a->direction == b->direction)
        return;

    if (auto* keeper = link (a, b))
        juce::Logger::writeToLog ("Connecting pin " + juce::String (keeper->index) + " to pin "
                                  + juce::String ((keeper == a ? b : a)->index));

    if (cables == nullptr || sourceModule == nullptr || targetModule == nullptr)
        return;

    auto cable = std::make_unique<Connection> (sourceModule, a, targetModule, b);

    if (std::any_of (cables->begin(), cables->end(),
                     [&cable] (const Connection* c) { return c != nullptr && sameCableByIndices (*c, *cable); }))
    {
        // Dropping the prepared cable must not undo the link made above.
        cable->sourcePin = nullptr;
        cable->targetPin = nullptr;
        return;
    }

    juce::Logger::writeToLog ("Adding connection from module " + sourceModule->getName() + ", index " + juce::String (sourceModule->index)
                              + " to module " + targetModule->getName() + ", index : " + juce::String (targetModule->index));
    cables->push_back (cable.release());
}
