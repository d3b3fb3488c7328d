#pragma once

#include <vector>

class Connection;
class Module;
class Pin;

/** Graph helpers used when patches are built by code or loaded from files.
    Callers that change a live graph hold the AudioManager engine lock; these
    functions take none. */
class ModuleUtils
{
public:
    /** Links a and b by the link rule (decided by a's type) unless the keeper
        already holds a pin with the other's index, and appends a cable
        Connection(sourceModule, a, targetModule, b) to cables unless one with
        the same four indices is there. Two pins of the same direction, or a
        null pin, are left alone. */
    static void addConnection (Module* sourceModule, Pin* a, Module* targetModule, Pin* b,
                               std::vector<Connection*>* cables);

    /** The link rule for two pins of opposite directions: when a is an event
        pin the output keeps the input, otherwise the input keeps the output.
        The keeper appends the other pin unless it already holds a pin with
        that index. Returns the keeper when it appended, else null (also for
        pins of the same direction or a null pin). */
    static Pin* link (Pin* a, Pin* b);

    ModuleUtils() = delete;
};
