#pragma once

#include "graph/Connection.h"
#include "graph/Module.h"
#include "graph/Pin.h"
#include "graph/SelectionModel.h"

#include <juce_core/juce_core.h>

/** A container with plain child modules and cables between their pins, as
    the patch canvas shows it; no window. */
class CanvasFixture
{
public:
    CanvasFixture() { selection.root = &root; }

    /** A 120 x 140 child at (x, y) with one audio input and one audio output. */
    Module* addModule (juce::int64 index, int x, int y)
    {
        auto* module = new Module ("M" + juce::String (index));
        module->index = index;
        module->setBounds (x, y, 120, 140);
        module->patchPosition = { x, y };
        module->uiPosition = { x, y };
        module->uiDragOrigin = { x, y };
        module->addPin (Terminal::IN, new Pin (Terminal::AUDIO));
        module->addPin (Terminal::OUT, new Pin (Terminal::AUDIO));
        root.modules->push_back (module);
        return module;
    }

    static Pin* input (Module& m) { return m.pins[0]; }
    static Pin* output (Module& m) { return m.pins[1]; }

    /** Where a pin's square sits on the canvas, its centre. */
    static juce::Point<int> centreOf (Module& m, Pin& pin) { return { m.getX() + pin.x + 5, m.getY() + pin.y + 5 }; }

    /** A cable from a's output to b's input, linked as the connection action links. */
    Connection* wire (Module& a, Module& b)
    {
        input (b)->connections.push_back (output (a));
        auto* cable = new Connection (&a, output (a), &b, input (b));
        root.addConnection (cable);
        return cable;
    }

    Module root { "Root" };
    SelectionModel selection;
};
