#pragma once

#include "graph/Connection.h"
#include "graph/Module.h"
#include "graph/Pin.h"
#include "ui/patch/CableGeometry.h"

/** Wires each module of root's first audio output into the next module's
    first audio input, as cables drawn on the canvas are, and lays the cables out. */
inline void wireNeighbours (Module& root)
{
    for (size_t k = 0; k + 1 < root.modules->size(); ++k)
    {
        auto* from = (*root.modules)[k];
        auto* to = (*root.modules)[k + 1];
        Pin* out = nullptr;
        Pin* in = nullptr;

        for (auto* pin : from->pins)
            if (out == nullptr && pin->direction == Terminal::OUT && pin->getType() == Terminal::AUDIO)
                out = pin;

        for (auto* pin : to->pins)
            if (in == nullptr && pin->direction == Terminal::IN && pin->getType() == Terminal::AUDIO)
                in = pin;

        if (out == nullptr || in == nullptr)
            continue;

        in->connections.push_back (out);
        root.addConnection (new Connection (from, out, to, in));
    }

    CableGeometry::layoutCables (root);
}
