#pragma once

#include "graph/Terminal.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

class Module;
class Pin;
class TerminalModule;

/** "Create Module from Selection": moves the selected children of a container
    into a new composite module ("Group") that takes their place, keeps the
    cables between them inside, and gives every cable that crossed the
    selection's border a terminal inside the group and a pin on its edge.

    One inside output that feeds several outside inputs gets one group output;
    every inbound cable gets its own terminal and group input. Cables are
    re-stored from output to input, whichever way they were drawn. The group's
    index is drawn from the catalogue. The caller holds the engine lock; the
    group is appended to the container but not shown (the editor adds it to
    the canvas). Not an undo step. Message thread. */
class ModuleGrouping
{
public:
    /** The margin around the selection's bounding box inside the group. */
    static constexpr int margin = 24;
    /** Terminal size and the vertical step between terminals of one side. */
    static constexpr int terminalWidth = 80, terminalHeight = 40, terminalStep = 44;

    /** Groups selected (at least two children of container, in this order).
        Returns the group, or null when fewer than two modules are given. */
    static Module* group (Module& container, const std::vector<Module*>& selected,
                          double sampleRate, int bufferSize);

    /** Gives terminal the type of like, makes a container pin of that type
        linked to the terminal's pin, names it after the terminal and adds it to
        container on the side direction; the terminal takes the pin's index as
        its module index. Returns the new pin. Shared with "Add terminal". */
    static Pin* addTerminalPin (Module& container, TerminalModule& terminal, const Pin& like,
                               Terminal::TDirection direction);
};
