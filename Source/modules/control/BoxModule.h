#pragma once

#include "graph/Module.h"
#include "modules/control/Geometry.h"

#include <memory>

/** A unit cube mesh source with coloured corners: builds its cube once, at
    construction, and offers it on its geometry output in every block. Built
    on the message thread; process() runs on the audio thread. */
class BoxModule : public Module
{
public:
    BoxModule();

    /** Builds the cube of edge 1 centred on the origin as a new mesh: 8 vertices, 12 triangles. */
    void buildInitialMesh();

    void process() override;
    void configurePins() override;
    juce::String getCategory() override;

    std::shared_ptr<const Geometry> mesh;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BoxModule)
};
