#pragma once

#include "graph/Pin.h"
#include "modules/control/Geometry.h"

#include <memory>

/** How the mesh pipeline reads its inputs: a vector or mesh input counts only
    with exactly one connection, and then reads the connected pin. Audio thread. */
struct GeometryPins
{
    static std::shared_ptr<const Geometry> readMesh (const Pin* input)
    {
        if (input == nullptr || input->connections.size() != 1 || input->connections.front() == nullptr)
            return {};

        return input->connections.front()->mesh;
    }

    /** The connected vector, or nullptr when the input is absent. */
    static const Vector3* readVector (const Pin* input) noexcept
    {
        if (input == nullptr || input->connections.size() != 1 || input->connections.front() == nullptr)
            return nullptr;

        return &input->connections.front()->vectorValue;
    }
};
