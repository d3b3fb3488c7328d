#pragma once

#include "graph/Module.h"
#include "modules/control/Geometry.h"

/** A unit cube mesh source with coloured corners. The catalogue assembles it
    on a plain Module (name, prefab flags) and has it build its initial mesh;
    the module owns the mesh and offers it on its geometry output. Message thread. */
class BoxModule : public Module
{
public:
    BoxModule() = default;

    /** Builds the cube of edge 1 centred on the origin: 8 vertices, 12 triangles. */
    void buildInitialMesh();

    void configurePins() override;
    juce::String getCategory() override;

    Geometry geometry;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BoxModule)
};
