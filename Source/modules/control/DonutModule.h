#pragma once

#include "graph/Module.h"
#include "modules/control/Geometry.h"

/** A torus mesh source. The catalogue assembles it on a plain Module (name,
    prefab flags) and has it build its initial mesh; the module owns the mesh
    and offers it on its geometry output. Message thread. */
class DonutModule : public Module
{
public:
    DonutModule() = default;

    /** Builds the torus of the current parameters: (ringSegments + 1) x
        (tubeSegments + 1) vertices, the last ring and tube step lying on the
        first, and two triangles per quad. */
    void buildInitialMesh();

    void configurePins() override;
    juce::String getCategory() override;

    float majorRadius = 1.0f;
    float minorRadius = 0.4f;
    int ringSegments = 32;
    int tubeSegments = 16;

    Geometry geometry;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DonutModule)
};
