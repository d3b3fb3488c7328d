/*
 * Saves a patch of nested modules and cables to a ValueTree, rebuilds it from one, and repairs its
 * numbering. Saving recurses through saveStructure. On loading, parsePatch turns text into a tree,
 * then loadLevel builds each module, its children, its terminals' pairing and lastly the cables of
 * that level. Cables, pins and terminals find each other by index alone, so a change to one number
 * must reach whatever refers to it. Numbers from the file pass through the lenient integer
 * readers, which turn missing or malformed text into a number instead of failing.
 */
#include "graph/ModuleUtils.h"

#include "engine/TerminalModule.h"
#include "graph/Connection.h"
#include "graph/Module.h"
#include "graph/ModuleSettings.h"
#include "graph/Pin.h"
#include "graph/PrefabFactory.h"
#include "project/AudioManager.h"
#include "project/XmlWellFormedness.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <set>

namespace
{
    // Compares by index, not by address, so a different pin object with the same number counts as
    // already linked. Null entries are passed over.
    bool holdsPinWithIndex (const Pin& keeper, juce::int64 index)
    {
        return std::any_of (keeper.connections.begin(), keeper.connections.end(),
                            [index] (const Pin* p) { return p != nullptr && p->index == index; });
    }

    // Two cables are the same when both pins and both modules carry equal indices, whichever
    // objects they point to. A cable with an empty end matches nothing; the caller must pass an
    // `other` whose four pointers are all set, as addConnection does.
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

// Records the link on one side only and returns the pin that holds it. Null means nothing was
// added: a pin was missing, both pins face the same way, or the keeper already lists that index.
Pin* ModuleUtils::link (Pin* a, Pin* b)
{
    if (a == nullptr || b == nullptr || a->direction == b->direction)
        return nullptr;

    // Event links are held by the output, every other link by the input.
    const bool outputKeeps = a->getType() == Terminal::EVENT;
    // The type is taken from `a` alone. For an EVENT output `a`, both sides of the comparison are
    // true and `a` keeps the link; for an AUDIO output `a`, true meets false and `b`, the input,
    // keeps it. Swapping the arguments gives the same keeper when both pins have the same type.
    Pin* keeper = (a->direction == Terminal::OUT) == outputKeeps ? a : b;
    Pin* kept = keeper == a ? b : a;

    if (holdsPinWithIndex (*keeper, kept->index))
        return nullptr;

    keeper->connections.push_back (kept);
    return keeper;
}

// Makes the pin link first and the cable object second, and the two are independent: an existing
// link does not stop a cable being added, and without a cable list or either module just the link
// is made.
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

    // Held by a unique_ptr until the duplicate check has passed; after the release below, the list
    // holds the raw pointer.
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

//==============================================================================
// Numbers as the file stores them.

namespace
{
    // Reads optional whitespace, one optional sign and then digits, stopping at the first other
    // character: " -12px" gives -12, "7.9" gives 7, and empty or non-numeric text gives 0. Values
    // too large for the type stick at its limit instead of wrapping.
    template <typename Int>
    Int leadingInteger (const juce::String& text) noexcept
    {
        auto p = text.getCharPointer();

        while (p.isWhitespace())
            ++p;

        bool negative = false;

        if (*p == '-' || *p == '+')
            negative = p.getAndAdvance() == '-';

        constexpr auto maxValue = std::numeric_limits<Int>::max();
        constexpr auto minValue = std::numeric_limits<Int>::min();
        Int value = 0;

        // Negative numbers are built downwards, because the lowest value has no positive
        // counterpart in the type. The limit is tested before multiplying, so nothing overflows.
        // For int, 214748364 followed by 7 gives 2147483647, while followed by 8 it exceeds (max -
        // 8) / 10 = 214748363 and becomes the maximum. Further digits leave it there.
        while (p.isDigit())
        {
            const auto digit = (Int) (p.getAndAdvance() - '0');

            if (negative)
                value = value < (minValue + digit) / 10 ? minValue : (Int) (value * 10 - digit);
            else
                value = value > (maxValue - digit) / 10 ? maxValue : (Int) (value * 10 + digit);
        }

        return value;
    }

    // A missing property reads as empty text and so gives index 0, which callers cannot tell from
    // a stored 0.
    juce::int64 indexOf (const juce::ValueTree& e, const juce::Identifier& name)
    {
        return ModuleUtils::parseInt64 (e.getProperty (name).toString());
    }

    // Guards the cast to Terminal::TType in loadPins; a number not listed here is replaced by
    // VALUE there.
    bool isValidPinType (int type) noexcept
    {
        return type == Terminal::AUDIO || type == Terminal::EVENT || type == Terminal::VALUE
            || type == 3 || type == Terminal::VECTOR || type == Terminal::GEOMETRY;
    }

    // The bound leaves room for the pin numbers that renumber derives as index * 100 + 1 +
    // position. Negative indices are accepted down to the same distance from zero.
    bool isUsableModuleIndex (juce::int64 index) noexcept
    {
        return index >= -ModuleUtils::maxModuleIndex && index <= ModuleUtils::maxModuleIndex;
    }
}

juce::int64 ModuleUtils::parseInt64 (const juce::String& text) noexcept
{
    return leadingInteger<juce::int64> (text);
}

// Limits to the int range rather than cutting off high bits: "3000000000" gives 2147483647.
int ModuleUtils::parseInt (const juce::String& text) noexcept
{
    return leadingInteger<int> (text);
}

//==============================================================================
// Writing.

void ModuleUtils::savePins (Module* module, juce::ValueTree& parent)
{
    if (module == nullptr || ! parent.isValid())
        return;

    juce::ValueTree pinsElement ("Pins");

    // The order of the entries carries meaning: for a prefab, loadModule hands the stored indices
    // back by position, not by name.
    for (auto* pin : *module->getPins())
    {
        if (pin == nullptr)
            continue;

        juce::ValueTree p ("Pin");
        p.setProperty ("type", (int) pin->getType(), nullptr);
        p.setProperty ("name", pin->name, nullptr);
        p.setProperty ("direction", (int) pin->direction, nullptr);
        p.setProperty ("index", ModuleUtils::indexVar (pin->index), nullptr);
        p.setProperty ("x", pin->x, nullptr);
        p.setProperty ("y", pin->y, nullptr);
        pinsElement.appendChild (p, nullptr);
    }

    parent.appendChild (pinsElement, nullptr);
}

// Appends a Modules and a Connections element to the parent, calling itself for each module with
// that module's own element as the parent. Either list may be null and then gives an empty
// element. With a null or invalid parent the built elements are dropped at the end.
void ModuleUtils::saveStructure (std::vector<Module*>* modules, std::vector<Connection*>* connections,
                                 juce::ValueTree* parent)
{
    juce::ValueTree modulesElement ("Modules");

    if (modules != nullptr)
    {
        for (auto* module : *modules)
        {
            if (module == nullptr)
                continue;

            juce::ValueTree e ("Module");
            e.setProperty ("name", module->getName(), nullptr);
            e.setProperty ("index", ModuleUtils::indexVar (module->index), nullptr);
            e.setProperty ("x", module->getX(), nullptr);
            e.setProperty ("y", module->getY(), nullptr);
            e.setProperty ("ui_x", module->uiPosition.x, nullptr);
            e.setProperty ("ui_y", module->uiPosition.y, nullptr);
            e.setProperty ("isPrefab", module->isPrefab ? 1 : 0, nullptr);
            e.setProperty ("prefabId", module->getId(), nullptr);
            e.setProperty ("displayAtRootLevel", module->displayAtRootLevel ? 1 : 0, nullptr);
            e.setProperty ("isInstrument", module->isInstrument ? 1 : 0, nullptr);
            e.setProperty ("zIndex", module->zIndex, nullptr);

            // The position is written as a pair or not at all. The loader tests for the
            // attributes' presence, so a module saved without them keeps the surface position it
            // was constructed with.
            if (module->surfaceX >= 0 && module->surfaceY >= 0)
            {
                e.setProperty ("surface_x", module->surfaceX, nullptr);
                e.setProperty ("surface_y", module->surfaceY, nullptr);
            }

            if (module->surfaceWidth > 0 && module->surfaceHeight > 0)
            {
                e.setProperty ("surface_w", module->surfaceWidth, nullptr);
                e.setProperty ("surface_h", module->surfaceHeight, nullptr);
            }

            ModuleSettings::write (*module, e);

            // A size is kept just for containers that have children; loadLevel applies it under
            // the same condition, once the children exist.
            if (! module->isPrefab && module->modules != nullptr && ! module->modules->empty())
            {
                e.setProperty ("width", module->getWidth(), nullptr);
                e.setProperty ("height", module->getHeight(), nullptr);
            }

            savePins (module, e);
            ModuleSettings::writeAfterPins (*module, e);

            // A ValueTree is a handle to a shared node, so the children that the recursive call
            // adds through `e` also appear in the element already appended here.
            modulesElement.appendChild (e, nullptr);
            saveStructure (module->modules, module->connections, &e);
        }
    }

    juce::ValueTree connectionsElement ("Connections");

    if (connections != nullptr)
    {
        for (auto* cable : *connections)
        {
            // A cable needs all four ends to be described by indices, so an incomplete one is left
            // out of the file.
            if (cable == nullptr || cable->sourceModule == nullptr || cable->targetModule == nullptr
                || cable->sourcePin == nullptr || cable->targetPin == nullptr)
                continue;

            juce::ValueTree c ("Connection");
            c.setProperty ("source", ModuleUtils::indexVar (cable->sourceModule->index), nullptr);
            c.setProperty ("target", ModuleUtils::indexVar (cable->targetModule->index), nullptr);
            c.setProperty ("a", ModuleUtils::indexVar (cable->sourcePin->index), nullptr);
            c.setProperty ("b", ModuleUtils::indexVar (cable->targetPin->index), nullptr);
            connectionsElement.appendChild (c, nullptr);
        }
    }

    if (parent == nullptr || ! parent->isValid())
        return;

    parent->appendChild (modulesElement, nullptr);
    parent->appendChild (connectionsElement, nullptr);
}

//==============================================================================
// Reading.

juce::Result ModuleUtils::parsePatch (const juce::String& text, juce::ValueTree& result)
{
    // The exact reason goes to the log, while the caller gets one general message for every kind
    // of refusal.
    const auto refuse = [] (const juce::String& why)
    {
        juce::Logger::writeToLog ("Patch refused: " + why);
        return juce::Result::fail ("file is not a valid Wirebank project (XML parse failed).");
    };

    // JUCE's UTF-8 walker steps over a malformed lead byte together with the
    // bytes it claims, also past the end of the text, and its own validity
    // check lets some such bytes through; the text is checked strictly before
    // anything walks it.
    // The length comes from the stored bytes themselves: JUCE counts a
    // malformed lead byte together with the bytes it claims, and so would
    // report a shorter text than the one its reader is about to walk.
    if (! wirebank::isStrictUtf8 (text.toRawUTF8(), std::strlen (text.toRawUTF8())))
        return refuse ("the text is not valid UTF-8");

    // A well-formed document ends with the ">" of its last tag. JUCE's reader
    // can read past the end of a text cut off inside a tag, so such text is
    // refused before it is read.
    if (! text.trimEnd().endsWithChar ('>'))
        return refuse ("the text ends inside a tag");

    // Three elements per level of sub-patch (Module, Modules, and a margin for Pins).
    const auto read = wirebank::readXml (text, 3 * (maxNestingDepth + 2));

    if (read.result.failed())
        return refuse (read.result.getErrorMessage());

    // `result` is left untouched by the refusals above and is assigned from here on, so callers
    // should look at the returned Result before using it.
    result = juce::ValueTree::fromXml (*read.xml);

    if (! result.isValid())
        return refuse ("no document element");

    return juce::Result::ok();
}

namespace
{
    // Counts Module elements, not modules that can be built: entries that loadModule would skip
    // are included. The depth limit ends the recursion on deeply nested trees. A tree with two
    // modules, one of them holding three, gives 2 + 3 = 5.
    int countModules (const juce::ValueTree& tree, int depth)
    {
        auto modulesElement = tree.getChildWithName ("Modules");

        if (! modulesElement.isValid() || depth > ModuleUtils::maxNestingDepth)
            return 0;

        int count = 0;

        for (const auto& child : modulesElement)
            count += 1 + countModules (child, depth + 1);

        return count;
    }
}

int ModuleUtils::countModulesInValueTree (const juce::ValueTree& tree)
{
    return countModules (tree, 0);
}

// Entry point for a whole patch; nesting is counted from 0 here. A null element loads nothing.
void ModuleUtils::loadStructure (std::vector<Module*>* modules, std::vector<Connection*>* connections,
                                 juce::ValueTree* element, juce::ChangeBroadcaster* broadcaster,
                                 std::function<void()> progress)
{
    if (element == nullptr)
        return;

    loadLevel (modules, connections, *element, broadcaster, progress, 0);
}

// Builds the modules of one level in file order, each with its complete sub-patch, and then the
// cables between them. Both lists must exist; a module whose own lists are null simply gets no
// children.
void ModuleUtils::loadLevel (std::vector<Module*>* modules, std::vector<Connection*>* connections,
                             juce::ValueTree& element, juce::ChangeBroadcaster* broadcaster,
                             const std::function<void()>& progress, int depth)
{
    if (modules == nullptr || connections == nullptr)
        return;

    auto modulesElement = element.getChildWithName ("Modules");

    // Checked before anything of this level is built, and the return also skips its Connections,
    // which would have no modules to join.
    if (modulesElement.isValid() && depth >= maxNestingDepth && modulesElement.getNumChildren() > 0)
    {
        juce::Logger::writeToLog ("Patch: sub-patches nested deeper than " + juce::String (maxNestingDepth)
                                  + " levels are not loaded");
        return;
    }

    for (auto e : modulesElement)
    {
        // The module is owned here until it has been configured, then passes to the list as a raw
        // pointer. A null result skips the entry together with its whole sub-patch, and loading
        // goes on with the next one.
        std::unique_ptr<Module> module (loadModule (e, broadcaster));

        if (module == nullptr)
            continue;

        configureModule (module.get(), e, broadcaster);
        auto* m = module.release();
        modules->push_back (m);

        // Children come before the terminal steps, since connectTerminals and reconcileTerminals
        // look for terminals among the module's loaded children.
        loadLevel (m->modules, m->connections, e, broadcaster, progress, depth + 1);

        juce::Logger::writeToLog ("Module " + m->getName() + " has "
                                  + juce::String (e.getChildWithName ("Connections").getNumChildren()) + " connections.");

        // Pair first, reconcile second: existing pins get their terminals, then missing pins are
        // created and unbacked ones removed. Both must finish before this level's cables are
        // loaded, because a cable may end on a pin created here, and a removed pin must not be
        // linked any more.
        connectTerminals (m);
        reconcileTerminals (m);

        if (! m->isPrefab && m->modules != nullptr && ! m->modules->empty())
        {
            const auto width = ModuleUtils::intOf (e, "width"), height = ModuleUtils::intOf (e, "height");

            if (width > 0 && height > 0)
            {
                // A hostile size must not make a component the size of a city.
                m->setSize (std::min (width, 16384), std::min (height, 16384));
                m->setResizable (true);
            }
        }

        ModuleSettings::readAfterChildren (*m, e);

        // Called after a module's sub-patch is complete, so children report before their
        // container. Skipped entries do not report, so the calls can be fewer than
        // countModulesInValueTree gives.
        if (progress)
            progress();
    }

    auto connectionsElement = element.getChildWithName ("Connections");
    juce::Logger::writeToLog ("Found " + juce::String (connectionsElement.getNumChildren()) + "connections.");
    // Runs last because a cable may name any module of the level, including one listed after the
    // other.
    loadConnections (connectionsElement, modules, connections);
}

// Creates one module with its pins, position and flags, but not its children, cables or class
// settings; loadLevel adds those. The caller owns the result. Null means that the index is out of
// range or that the prefab could not be made.
Module* ModuleUtils::loadModule (juce::ValueTree& e, juce::ChangeBroadcaster* broadcaster)
{
    const auto index = indexOf (e, "index");

    if (! isUsableModuleIndex (index))
    {
        juce::Logger::writeToLog ("Patch: skipping module '" + e.getProperty ("name").toString()
                                  + "' with index " + juce::String (index) + " out of range");
        return nullptr;
    }

    std::unique_ptr<Module> module;

    if (ModuleUtils::intOf (e, "isPrefab") == 1)
    {
        // Used when no audio device is open, so that a patch can be loaded without one.
        double sampleRate = 44100.0;
        int bufferSize = 512;

        if (auto* devices = AudioManager::getInstance()->getDeviceManager())
        {
            if (auto* device = devices->getCurrentAudioDevice())
            {
                sampleRate = device->getCurrentSampleRate();
                bufferSize = device->getCurrentBufferSizeSamples();
            }
        }

        const auto prefabId = ModuleUtils::intOf (e, "prefabId");
        module.reset (PrefabFactory::getInstance()->getPrefab (prefabId, (float) sampleRate, bufferSize));

        if (module == nullptr)
        {
            juce::Logger::writeToLog ("Patch: skipping module '" + e.getProperty ("name").toString()
                                      + "' with prefab id " + juce::String (prefabId) + " that cannot be built");
            return nullptr;
        }

        // No later step in this method returns null, so a module is registered with the
        // broadcaster just when it goes on to the caller.
        if (broadcaster != nullptr)
            broadcaster->addChangeListener (module.get());

        module->index = index;
        ModuleSettings::readWhileLoading (*module, e);

        juce::Logger::writeToLog ("Configure pins for module " + e.getProperty ("name").toString());

        // The class makes its own pins; the file only gives their numbers, by
        // position. Entries beyond the module's pins name nothing and are left out.
        auto pinsElement = e.getChildWithName ("Pins");
        auto& pins = *module->getPins();
        const auto stored = pinsElement.getNumChildren();

        // With three pins and stored indices 501 and 502, the first two pins take those numbers
        // and the third keeps its own. An empty slot in the pin list uses up its entry, so the
        // positions after it still match.
        for (int i = 0; i < std::min (stored, (int) pins.size()); ++i)
            if (pins[(size_t) i] != nullptr)
                pins[(size_t) i]->index = indexOf (pinsElement.getChild (i), "index");

        if (stored > (int) pins.size())
            juce::Logger::writeToLog ("Patch: module '" + e.getProperty ("name").toString() + "' lists "
                                      + juce::String (stored) + " pins but has " + juce::String ((int) pins.size())
                                      + "; the extra entries are ignored");
    }
    else
    {
        // A container has no class that makes its pins, so they are all created from the file by
        // loadPins.
        module = std::make_unique<Module> (e.getProperty ("name").toString());
        module->index = index;

        if (broadcaster != nullptr)
            broadcaster->addChangeListener (module.get());

        loadPins (module.get(), e);
    }

    auto* m = module.get();
    const juce::Point<int> position (ModuleUtils::intOf (e, "x"), ModuleUtils::intOf (e, "y"));
    m->setTopLeftPosition (position);
    m->patchPosition = position;
    m->uiPosition = { ModuleUtils::intOf (e, "ui_x"), ModuleUtils::intOf (e, "ui_y") };
    // Kept equal to the restored position so that both start from the same point.
    m->uiDragOrigin = m->uiPosition;

    m->displayAtRootLevel = ModuleUtils::intOf (e, "displayAtRootLevel") > 0;

    if (m->displayRootValue != nullptr)
        m->displayRootValue->setValue (m->displayAtRootLevel);

    // The flag, its value object and the repaint are touched just when the file differs from what
    // the constructor set.
    if (const bool instrument = ModuleUtils::intOf (e, "isInstrument") > 0; instrument != m->isInstrument)
    {
        m->isInstrument = instrument;

        if (m->instrumentValue != nullptr)
            m->instrumentValue->setValue (instrument);

        m->repaint();
    }

    m->zIndex = ModuleUtils::intOf (e, "zIndex");

    // Presence is tested because a missing attribute would read as 0, which is a valid position.
    // Both must be there, as saveStructure writes them together.
    if (e.hasProperty ("surface_x") && e.hasProperty ("surface_y"))
    {
        m->surfaceX = ModuleUtils::intOf (e, "surface_x");
        m->surfaceY = ModuleUtils::intOf (e, "surface_y");
    }

    if (e.hasProperty ("surface_w") && e.hasProperty ("surface_h"))
    {
        m->surfaceWidth = ModuleUtils::intOf (e, "surface_w");
        m->surfaceHeight = ModuleUtils::intOf (e, "surface_h");
    }

    return module.release();
}

void ModuleUtils::configureModule (Module* module, juce::ValueTree& e, juce::ChangeBroadcaster*)
{
    if (module != nullptr)
        ModuleSettings::configure (*module, e);
}

// Resolves each cable's four numbers within the given module list alone, so a cable cannot reach
// into another level. A cable whose module or pin is not found is left out without stopping the
// others.
void ModuleUtils::loadConnections (juce::ValueTree& element, std::vector<Module*>* modules,
                                   std::vector<Connection*>* connections)
{
    if (! element.isValid() || modules == nullptr || connections == nullptr)
        return;

    // Searches from the back: if two modules of the level share an index, the one loaded later
    // gets the cable.
    const auto lastModuleWithIndex = [modules] (juce::int64 index) -> Module*
    {
        for (auto it = modules->rbegin(); it != modules->rend(); ++it)
            if (*it != nullptr && (*it)->index == index)
                return *it;

        return nullptr;
    };

    // Pins are searched from the front, so the first of several with the same number is taken.
    const auto firstPinWithIndex = [] (Module* module, juce::int64 index) -> Pin*
    {
        if (module == nullptr)
            return nullptr;

        for (auto* pin : *module->getPins())
            if (pin != nullptr && pin->index == index)
                return pin;

        return nullptr;
    };

    for (const auto& c : element)
    {
        auto* sourceModule = lastModuleWithIndex (indexOf (c, "source"));
        auto* targetModule = lastModuleWithIndex (indexOf (c, "target"));
        auto* sourcePin = firstPinWithIndex (sourceModule, indexOf (c, "a"));
        auto* targetPin = firstPinWithIndex (targetModule, indexOf (c, "b"));

        if (sourcePin != nullptr && targetPin != nullptr)
            addConnection (sourceModule, sourcePin, targetModule, targetPin, connections);
    }
}

// Creates the pins that a container shows to the outside, keeping file order. Out-of-range types
// become VALUE, and a direction other than OUT becomes IN, so each entry read yields a usable pin.
void ModuleUtils::loadPins (Module* module, juce::ValueTree& element)
{
    if (module == nullptr)
        return;

    auto pinsElement = element.getChildWithName ("Pins");

    if (pinsElement.getNumChildren() > maxContainerPins)
        juce::Logger::writeToLog ("Patch: module '" + module->getName() + "' lists " + juce::String (pinsElement.getNumChildren())
                                  + " pins; only the first " + juce::String (maxContainerPins) + " are loaded");

    int loaded = 0;

    for (const auto& p : pinsElement)
    {
        // The count is raised before the test, so exactly maxContainerPins entries are read before
        // the loop ends.
        if (++loaded > maxContainerPins)
            break;

        auto* pin = new Pin (Terminal::AUDIO);
        const auto type = ModuleUtils::intOf (p, "type");
        pin->direction = ModuleUtils::intOf (p, "direction") == (int) Terminal::OUT ? Terminal::OUT : Terminal::IN;
        pin->setType (isValidPinType (type) ? (Terminal::TType) type : Terminal::VALUE);
        pin->index = indexOf (p, "index");
        pin->name = p.getProperty ("name").toString();
        pin->x = ModuleUtils::intOf (p, "x");
        pin->y = ModuleUtils::intOf (p, "y");
        // Added last, once direction, type and index are set. The module's pin list holds the pin
        // from here on; reconcileTerminals may later delete it from there.
        module->addPin (pin);
    }
}

// Builds a single container from its own element and hands it to the caller, who owns it. Unlike
// loadModule it applies neither the stored index nor the position, and it does not register the
// container itself with the broadcaster, which is just passed on for the children.
Module* ModuleUtils::loadFromXml (juce::ValueTree& root, juce::ChangeBroadcaster* broadcaster)
{
    auto* module = new Module (root.getProperty ("name").toString());
    loadPins (module, root);
    // Starts at depth 1 because the container itself already takes up one level of the allowed
    // nesting.
    loadLevel (module->modules, module->connections, root, broadcaster, {}, 1);

    if (const bool instrument = ModuleUtils::intOf (root, "isInstrument") > 0; instrument != module->isInstrument)
    {
        module->isInstrument = instrument;

        if (module->instrumentValue != nullptr)
            module->instrumentValue->setValue (instrument);

        module->repaint();
    }

    module->resized();
    // The same order as in loadLevel: children first, then pairing, then reconciling.
    connectTerminals (module);
    reconcileTerminals (module);
    return module;
}

//==============================================================================
// Sub-patch terminals.

namespace
{
    Pin* firstPinOf (Module& module)
    {
        auto& pins = *module.getPins();
        return pins.empty() ? nullptr : pins.front();
    }

    // Joins a container pin and the terminal inside it: the terminal's first pin points to the
    // container pin and takes the given type, and each side listens to the other. A terminal
    // without pins still gets the listeners.
    void pair (Pin& containerPin, TerminalModule& terminal, Terminal::TType pinType)
    {
        if (auto* terminalPin = firstPinOf (terminal))
        {
            terminalPin->terminalLink = &containerPin;
            terminalPin->setType (pinType);
        }

        containerPin.addEventListener (&terminal);
        terminal.addChangeListener (&containerPin);
    }

    // Looks at direct children only, since terminals deeper down belong to their own containers.
    // The cast gives null for an empty entry, which drops it as well.
    std::vector<TerminalModule*> terminalChildren (Module& container)
    {
        std::vector<TerminalModule*> terminals;

        if (container.modules != nullptr)
            for (auto* child : *container.modules)
                if (auto* terminal = dynamic_cast<TerminalModule*> (child))
                    terminals.push_back (terminal);

        return terminals;
    }
}

// Pairs by number: a terminal's index equals the index of the container pin it stands for. The
// type flows inwards here, from the container pin to the terminal.
void ModuleUtils::connectTerminals (Module* container)
{
    if (container == nullptr)
        return;

    for (auto* terminal : terminalChildren (*container))
    {
        for (auto* pin : *container->getPins())
        {
            if (pin == nullptr || pin->index != terminal->index)
                continue;

            juce::Logger::writeToLog ("Found terminal " + juce::String (pin->index));
            pair (*pin, *terminal, pin->getType());
        }
    }
}

// Makes the container's pins agree with its terminals. With pins 11 and 13 and terminals 11 and
// 12, pin 12 is created and paired, and pin 13 is removed. Without children nothing changes.
void ModuleUtils::reconcileTerminals (Module* container)
{
    if (container == nullptr || container->modules == nullptr || container->modules->empty())
        return;

    const auto terminals = terminalChildren (*container);
    auto& pins = *container->getPins();

    for (auto* terminal : terminals)
    {
        const bool exposed = std::any_of (pins.begin(), pins.end(),
                                          [terminal] (const Pin* p) { return p != nullptr && p->index == terminal->index; });

        if (exposed || firstPinOf (*terminal) == nullptr)
            continue;

        // The terminal is the model for the new pin, so index, type, name and direction flow
        // outwards here, the reverse of connectTerminals. Taking over the index is what lets
        // stored cables find the pin.
        auto* pin = new Pin (terminal->getType());
        container->addPin (terminal->direction == Terminal::IN ? Terminal::IN : Terminal::OUT, pin);
        pin->index = terminal->index;
        pin->setType (terminal->getType());
        pin->name = terminal->getName();
        pair (*pin, *terminal, terminal->getType());

        juce::Logger::writeToLog ("reconcileTerminals: exposed terminal '" + terminal->getName() + "' idx="
                                  + juce::String (terminal->index) + " on '" + container->getName()
                                  + "' (created missing interface pin)");
    }

    // The removal below must not reach these cases: without terminals every pin would count as
    // unbacked, and a prefab's pins are made by its class, not by terminals.
    if (terminals.empty() || container->isPrefab)
        return;

    std::set<juce::int64> backed;

    for (auto* terminal : terminals)
        backed.insert (terminal->index);

    // erase gives the next valid position, so the iterator moves on by hand only when a pin stays.
    // Null entries are erased too. A pin removed here shares its index with no terminal, so
    // connectTerminals has not paired it.
    for (auto it = pins.begin(); it != pins.end();)
    {
        auto* pin = *it;

        if (pin != nullptr && backed.count (pin->index) > 0)
        {
            ++it;
            continue;
        }

        if (pin != nullptr)
            juce::Logger::writeToLog ("reconcileTerminals: removed orphan interface pin idx=" + juce::String (pin->index)
                                      + " ('" + pin->name + "') on '" + container->getName() + "' (no backing terminal)");

        it = pins.erase (it);
        delete pin;
    }
}

//==============================================================================
// Module indices.

namespace
{
    // Lists a container before its contents and goes through all levels, so the passes in
    // autoFixIndexCollisions meet an outer module before its inner ones.
    void flattenTree (const std::vector<Module*>* modules, std::vector<Module*>& out)
    {
        if (modules == nullptr)
            return;

        for (auto* module : *modules)
        {
            if (module == nullptr)
                continue;

            out.push_back (module);
            flattenTree (module->modules, out);
        }
    }

    void collectIndices (const std::vector<Module*>* modules, ModuleUtils::CollisionReport& report)
    {
        if (modules == nullptr)
            return;

        for (auto* module : *modules)
        {
            if (module == nullptr)
                continue;

            report[module->index].push_back (module->getName());
            collectIndices (module->modules, report);
        }
    }

    // Gives a module a fresh index from the catalogue, renumbers its pins and
    // keeps its child terminals paired with their (renumbered) pins.
    juce::int64 renumber (Module& module, const std::set<juce::int64>& used)
    {
        // The drawn number is compared with `used`, but not added to it; the caller has to insert
        // the returned index before the next call.
        auto* catalogue = PrefabFactory::getInstance();
        juce::int64 fresh = catalogue->drawIndex();

        while (used.count (fresh) > 0)
            fresh = catalogue->drawIndex();

        juce::Logger::writeToLog ("autoFixIndexCollisions: renumber " + module.getName() + " from idx="
                                  + juce::String (module.index) + " to idx=" + juce::String (fresh));

        // Pairs are collected before any number changes, because the equal index is the only thing
        // that tells which pin belongs to which terminal.
        std::vector<std::pair<TerminalModule*, Pin*>> paired;

        for (auto* terminal : terminalChildren (module))
            for (auto* pin : *module.getPins())
                if (pin != nullptr && pin->index == terminal->index)
                {
                    paired.emplace_back (terminal, pin);
                    break;
                }

        module.index = fresh;
        auto& pins = *module.getPins();

        // Fresh indices come from the catalogue's counter, which the loader
        // keeps within maxModuleIndex, so the pin numbers cannot overflow.
        for (size_t k = 0; k < pins.size(); ++k)
            if (pins[k] != nullptr)
                pins[k]->index = fresh * 100 + 1 + (juce::int64) k;

        // Each terminal follows its pin to the new number, which keeps the rule that
        // connectTerminals relies on.
        for (auto& [terminal, pin] : paired)
            terminal->index = pin->index;

        return fresh;
    }
}

// Gives each index held by two or more modules anywhere in the tree, with their names. Terminals
// are included, so this can still report terminals sharing an index, which autoFixIndexCollisions
// leaves alone.
ModuleUtils::CollisionReport ModuleUtils::findIndexCollisions (const std::vector<Module*>* modules)
{
    CollisionReport all;
    collectIndices (modules, all);

    CollisionReport collisions;

    for (auto& [index, names] : all)
        if (names.size() >= 2)
            collisions.emplace (index, names);

    return collisions;
}

// Starts from 0, so an empty tree or one with negative indices alone gives 0.
juce::int64 ModuleUtils::maxIndexInTree (const std::vector<Module*>* modules)
{
    std::vector<Module*> flat;
    flattenTree (modules, flat);

    juce::int64 largest = 0;

    for (auto* module : flat)
        largest = std::max (largest, module->index);

    return largest;
}

// Makes indices distinct across all levels in two passes and returns the number of renumbered
// modules. Suppose two ordinary modules and a terminal all hold 5: the first pass moves the second
// module, the next pass moves the first one to free 5 for the terminal, and the result is 2.
int ModuleUtils::autoFixIndexCollisions (const std::vector<Module*>* modules)
{
    if (modules == nullptr)
        return 0;

    std::vector<Module*> flat;
    flattenTree (modules, flat);

    std::set<juce::int64> used;
    std::map<juce::int64, Module*> holders;  // non-terminal holder of each index
    int renumbered = 0;

    // Terminals stand aside in the first pass: a terminal's index is its
    // container pin's number, so renumbering it would break its pairing (and
    // drop the container's outer cables). A container renumbered here carries
    // its terminals along.
    for (auto* module : flat)
    {
        if (dynamic_cast<TerminalModule*> (module) != nullptr)
            continue;

        // The first module met with an index keeps it; later ones are moved.
        if (used.insert (module->index).second)
        {
            holders[module->index] = module;
            continue;
        }

        const auto fresh = renumber (*module, used);
        used.insert (fresh);
        holders[fresh] = module;
        ++renumbered;
    }

    // Then each terminal claims its index; an ordinary module holding it moves.
    std::set<juce::int64> terminalIndices;

    for (auto* module : flat)
    {
        if (dynamic_cast<TerminalModule*> (module) == nullptr)
            continue;

        // The terminal's index is read afresh here, as the first pass may have changed it along
        // with its container. The old holder entry is erased before renumbering, so a second
        // terminal with this index does not move the same module again.
        if (auto holder = holders.find (module->index); holder != holders.end())
        {
            auto* other = holder->second;
            holders.erase (holder);
            const auto fresh = renumber (*other, used);
            used.insert (fresh);
            holders[fresh] = other;
            ++renumbered;
        }
        else if (! terminalIndices.insert (module->index).second)
        {
            juce::Logger::writeToLog ("autoFixIndexCollisions: terminal " + module->getName() + " shares idx="
                                      + juce::String (module->index) + " with another terminal; left as it is");
        }

        terminalIndices.insert (module->index);
        used.insert (module->index);
    }

    return renumbered;
}

// Shifts the numbers of everything below `tree`, but not its own. Definitions and references move
// by the same offset and so still match: with an offset of 1000, a module index 12 and a cable
// source 12 both become 1012.
void ModuleUtils::updateIndices (juce::ValueTree& tree, juce::int64 offset)
{
    static const juce::Identifier names[] { "index", "source", "target", "a", "b" };

    // `child` is a handle to the shared node, so the properties set through it change the tree
    // itself.
    for (auto child : tree)
    {
        for (const auto& name : names)
        {
            if (! child.hasProperty (name))
                continue;

            const auto value = parseInt64 (child.getProperty (name).toString());
            juce::int64 shifted = 0;

            // A sum outside the 64-bit range leaves that one number as it was, and the rest are
            // still shifted.
            if (__builtin_add_overflow (value, offset, &shifted))
            {
                juce::Logger::writeToLog ("updateIndices: " + name.toString() + " " + juce::String (value)
                                          + " cannot be shifted by " + juce::String (offset) + "; kept");
                shifted = value;
            }

            child.setProperty (name, ModuleUtils::indexVar (shifted), nullptr);
        }

        updateIndices (child, offset);
    }
}

// A missing or non-numeric attribute gives 0, so an absent flag reads as off and an element
// without isPrefab is loaded as a container.
int ModuleUtils::intOf (const juce::ValueTree& element, const juce::Identifier& name)
{
    return parseInt (element.getProperty (name).toString());
}

// Indices are stored as decimal text, which parseInt64 reads back exactly over the whole 64-bit
// range.
juce::var ModuleUtils::indexVar (juce::int64 value)
{
    return juce::String (value);
}
