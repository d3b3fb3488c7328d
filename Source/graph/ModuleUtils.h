#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <functional>
#include <map>
#include <vector>

class Connection;
class Module;
class Pin;

/** Graph helpers: cables, the patch tree (writing and loading), sub-patch
    terminals and module index repair. Message thread; callers that change a
    live graph hold the AudioManager engine lock; these functions take none.

    Patch trees may come from anyone: the loader checks what it reads (indices,
    counts, nesting) and logs what it refuses, so a damaged or hostile file
    gives a smaller graph and a log line, never a crash. */
class ModuleUtils
{
public:
    /** Sub-patches deeper than this are not loaded (each level is one Module
        element inside another's Modules). */
    static constexpr int maxNestingDepth = 64;

    /** Pins a container may carry from a file; more are refused. */
    static constexpr int maxContainerPins = 512;

    /** The largest module index whose pin numbers (index x 100 + position)
        still fit a 64-bit integer; modules with a larger magnitude are refused. */
    static constexpr juce::int64 maxModuleIndex = 90000000000000000LL;

    using CollisionReport = std::map<juce::int64, std::vector<juce::String>>;

    // ---- cables -----------------------------------------------------------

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

    // ---- writing the patch tree -------------------------------------------

    /** Appends "Modules" (recursively) and "Connections" of one level to parent;
        an invalid parent receives nothing. */
    static void saveStructure (std::vector<Module*>* modules, std::vector<Connection*>* connections,
                               juce::ValueTree* parent);

    /** Appends the module's "Pins" element to parent when parent is valid. */
    static void savePins (Module* module, juce::ValueTree& parent);

    // ---- reading the patch tree -------------------------------------------

    /** Parses patch XML text into a tree. A text that is not well-formed XML,
        or nests deeper than any patch can, is refused with the reason "file is
        not a valid Wirebank project (XML parse failed)." and nothing is
        changed; the caller keeps the patch it has open. */
    static juce::Result parsePatch (const juce::String& text, juce::ValueTree& result);

    /** Module elements of every depth below the tree's "Modules". */
    static int countModulesInValueTree (const juce::ValueTree& tree);

    /** Loads the Modules and Connections of element into the lists. */
    static void loadStructure (std::vector<Module*>* modules, std::vector<Connection*>* connections,
                               juce::ValueTree* element, juce::ChangeBroadcaster* broadcaster,
                               std::function<void()> progress);

    /** A new module for a Module element, owned by the caller; null when it
        cannot be built (unknown prefab, index out of range). */
    static Module* loadModule (juce::ValueTree& element, juce::ChangeBroadcaster* broadcaster);

    /** Applies the element's class settings to the module. */
    static void configureModule (Module* module, juce::ValueTree& element, juce::ChangeBroadcaster* broadcaster);

    static void loadConnections (juce::ValueTree& element, std::vector<Module*>* modules,
                                 std::vector<Connection*>* connections);

    /** Appends a pin for each entry of element's "Pins" (a container's pins). */
    static void loadPins (Module* module, juce::ValueTree& element);

    /** A user module file as one new container, owned by the caller; never null. */
    static Module* loadFromXml (juce::ValueTree& root, juce::ChangeBroadcaster* broadcaster);

    // ---- terminals and indices --------------------------------------------

    static void connectTerminals (Module* container);
    static void reconcileTerminals (Module* container);
    static CollisionReport findIndexCollisions (const std::vector<Module*>* modules);
    static juce::int64 maxIndexInTree (const std::vector<Module*>* modules);

    /** Gives every module whose index is already held elsewhere in the tree a
        fresh one from the catalogue. A terminal module keeps its index (it is
        its container pin's number): the other holder is renumbered. Returns
        the number of modules renumbered. */
    static int autoFixIndexCollisions (const std::vector<Module*>* modules);

    /** Adds offset to every "index", "source", "target", "a" and "b" below the
        tree (the tree's own properties stay). A sum that would overflow keeps
        the old value. */
    static void updateIndices (juce::ValueTree& tree, juce::int64 offset);

    /** The leading decimal integer of a text as C's atoll reads it (0 when
        there is none), saturated at the 64-bit range instead of overflowing. */
    static juce::int64 parseInt64 (const juce::String& text) noexcept;

    /** The same, saturated at the int range. */
    static int parseInt (const juce::String& text) noexcept;

    /** An element's attribute read as an int the way parseInt reads it (an
        absent attribute reads as 0). */
    static int intOf (const juce::ValueTree& element, const juce::Identifier& name);

    /** A 64-bit index as the file writes it: its decimal text, since a var
        holding an int64 would lose digits on the way through a double. */
    static juce::var indexVar (juce::int64 value);

    ModuleUtils() = delete;

private:
    static void loadLevel (std::vector<Module*>* modules, std::vector<Connection*>* connections,
                           juce::ValueTree& element, juce::ChangeBroadcaster* broadcaster,
                           const std::function<void()>& progress, int depth);
};
