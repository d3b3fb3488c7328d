/*
 * Moves selected modules into a new group and rewires the cables around them. The modules go
 * first, then each cable is sorted by which of its ends lie inside: both ends inside moves it into
 * the group, one end inside routes it through a terminal and a pin on the group's edge. Pin links
 * and Connection objects are separate records of the same wiring, so each step has to change both.
 */
#include "ui/patch/ModuleGrouping.h"

#include "engine/TerminalModule.h"
#include "graph/Connection.h"
#include "graph/Module.h"
#include "graph/ModuleUtils.h"
#include "graph/Pin.h"
#include "graph/PrefabFactory.h"

#include <algorithm>
#include <map>

namespace
{
    constexpr int terminalInId = 83, terminalOutId = 84;

    template <typename T>
    void eraseAll (std::vector<T*>& list, const T* item)
    {
        // Only the pointer leaves the list; the object lives on, which lets the caller move
        // modules and cables to another list.
        list.erase (std::remove (list.begin(), list.end(), item), list.end());
    }

    void eraseFirst (std::vector<Pin*>& list, const Pin* pin)
    {
        // Takes out one occurrence at most, and a pin that is not in the list is no error.
        if (const auto found = std::find (list.begin(), list.end(), pin); found != list.end())
            list.erase (found);
    }

    /** Undoes the pin-link rule's link between two pins, whichever kept it. */
    void unlink (Pin* a, Pin* b)
    {
        eraseFirst (a->connections, b);
        eraseFirst (b->connections, a);
    }

    // Returns null when the catalogue gives no terminal or one without pins, deleting whatever it
    // did give. Callers can therefore use pins.front() unchecked. The terminal belongs to the
    // caller.
    TerminalModule* makeTerminal (int id, double sampleRate, int bufferSize)
    {
        auto* made = PrefabFactory::getInstance()->getPrefab (id, (float) sampleRate, bufferSize);
        auto* terminal = dynamic_cast<TerminalModule*> (made);

        if (terminal == nullptr || terminal->pins.empty())
        {
            delete made;
            return nullptr;
        }

        return terminal;
    }
}

Pin* ModuleGrouping::addTerminalPin (Module& container, TerminalModule& terminal, const Pin& like,
                                     Terminal::TDirection direction)
{
    terminal.setType (like.getType());

    auto* pin = new Pin (like.getType());
    terminal.pins.front()->terminalLink = pin;
    // Pin and terminal listen to each other: the terminal hears the pin's events and the pin hears
    // the terminal's changes.
    pin->addEventListener (&terminal);
    pin->name = terminal.getName();
    terminal.addChangeListener (pin);
    container.addPin (direction, pin);
    // Copied only after addPin, so that the terminal gets the index the pin holds once it is part
    // of the container.
    terminal.index = pin->index;
    return pin;
}

Module* ModuleGrouping::group (Module& container, const std::vector<Module*>& selected,
                               double sampleRate, int bufferSize)
{
    // Checked before anything is touched, so a refused call leaves the container as it was.
    if (selected.size() < 2 || container.modules == nullptr || container.connections == nullptr)
        return nullptr;

    auto box = selected.front()->getBounds();

    for (auto* module : selected)
        box = box.getUnion (module->getBounds());

    // A selection box at (100, 60) sized 200 x 80 gives an origin of (76, 36) and a group of 248 x
    // 128. A module at (100, 60) then sits at (24, 24) inside the group, so nothing moves relative
    // to its neighbours.
    const auto origin = box.getPosition() - juce::Point<int> (margin, margin);

    auto* group = new Module ("Group");
    group->index = PrefabFactory::getInstance()->drawIndex();
    group->setBounds (origin.x, origin.y, box.getWidth() + 2 * margin, box.getHeight() + 2 * margin);
    group->sampleRate = sampleRate;
    group->bufferSize = bufferSize;

    for (auto* module : selected)
    {
        // The module leaves both the container's list and its parent component before the group
        // takes it; otherwise two lists would hold the same module.
        eraseAll (*container.modules, module);

        if (auto* parent = module->getParentComponent())
            parent->removeChildComponent (module);

        module->setTopLeftPosition (module->getPosition() - origin);
        group->modules->push_back (module);
    }

    const auto inside = [&selected] (const Module* m)
    {
        return std::find (selected.begin(), selected.end(), m) != selected.end();
    };

    std::map<Pin*, Pin*> groupOutputs;   // inside output pin -> group output pin
    int outboundY = margin, inboundY = margin;
    // A copy, because the loop erases inner cables from the container's own list while walking.
    const auto cables = *container.connections;

    for (auto* cable : cables)
    {
        if (cable->sourcePin == nullptr || cable->targetPin == nullptr
            || cable->sourcePin->direction == cable->targetPin->direction)
            continue;

        // A cable may have been drawn from either end, so the pins' directions decide which end is
        // the output. The code below works with out and in only.
        const bool sourceIsOut = cable->sourcePin->direction == Terminal::OUT;
        auto* outPin = sourceIsOut ? cable->sourcePin : cable->targetPin;
        auto* inPin = sourceIsOut ? cable->targetPin : cable->sourcePin;
        auto* outModule = sourceIsOut ? cable->sourceModule : cable->targetModule;
        auto* inModule = sourceIsOut ? cable->targetModule : cable->sourceModule;

        if (inside (outModule) && inside (inModule))
        {
            // The same Connection object changes lists. Its pins stay linked, since neither end
            // changes.
            eraseAll (*container.connections, cable);
            group->connections->push_back (cable);
        }
        else if (inside (outModule))
        {
            // The lookup inserts a null entry for an output not seen before, which marks its first
            // crossing cable. Later cables from that output find the group pin and add no
            // terminal.
            auto& groupOutput = groupOutputs[outPin];

            if (groupOutput == nullptr)
            {
                auto* terminal = makeTerminal (terminalOutId, sampleRate, bufferSize);

                if (terminal == nullptr)
                {
                    groupOutputs.erase (outPin);
                    continue;
                }

                groupOutput = addTerminalPin (*group, *terminal, *outPin, Terminal::OUT);
                // For a box 200 wide, x is 164 and the right edge 244, which is 4 pixels short of
                // the group's 248. This mirrors the 4 pixel inset of the input side.
                terminal->setBounds (box.getWidth() - 36, outboundY, terminalWidth, terminalHeight);

                auto* terminalPin = terminal->pins.front();
                group->connections->push_back (new Connection (outModule, outPin, terminal, terminalPin));
                ModuleUtils::link (outPin, terminalPin);
                group->modules->push_back (terminal);
                outboundY += terminalStep;
            }

            // The direct link is replaced by one from the group's pin. The cable stays in the
            // container's list and only its ends are rewritten, now from output to input.
            unlink (outPin, inPin);
            ModuleUtils::link (groupOutput, inPin);
            cable->sourceModule = group;
            cable->sourcePin = groupOutput;
            cable->targetModule = inModule;
            cable->targetPin = inPin;
        }
        else if (inside (inModule))
        {
            auto* terminal = makeTerminal (terminalInId, sampleRate, bufferSize);

            if (terminal == nullptr)
                continue;

            // No map here: two cables into the same inside pin get two terminals, stacked at y =
            // 24, 68 and so on.
            auto* groupInput = addTerminalPin (*group, *terminal, *inPin, Terminal::IN);
            terminal->setBounds (4, inboundY, terminalWidth, terminalHeight);

            auto* terminalPin = terminal->pins.front();
            group->connections->push_back (new Connection (terminal, terminalPin, inModule, inPin));
            ModuleUtils::link (terminalPin, inPin);
            unlink (outPin, inPin);
            group->modules->push_back (terminal);

            cable->sourceModule = outModule;
            cable->sourcePin = outPin;
            cable->targetModule = group;
            cable->targetPin = groupInput;
            ModuleUtils::link (outPin, groupInput);
            inboundY += terminalStep;
        }
    }

    group->setResizable (true);
    // Appended last, after every cable has been sorted; the container's list now holds the group
    // in place of the selected modules.
    container.modules->push_back (group);
    return group;
}
