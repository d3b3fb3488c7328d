#pragma once

#include "graph/Module.h"
#include "modules/control/Geometry.h"

#include <memory>

/** A torus mesh source: builds its coloured torus once, at construction, and
    offers it on its geometry output in every block. Built on the message
    thread; process() runs on the audio thread. */
class DonutModule : public Module
{
public:
    DonutModule();

    /** Builds the torus of the current parameters as a new mesh:
        (ringSegments + 1) x (tubeSegments + 1) vertices, the last ring and
        tube step lying on the first, and two triangles per quad. */
    void buildInitialMesh();

    void process() override;
    void paint (juce::Graphics& g) override;
    void configurePins() override;
    juce::String getCategory() override;

    float majorRadius = 1.0f;
    float minorRadius = 0.4f;
    int ringSegments = 32;
    int tubeSegments = 16;

    std::shared_ptr<const Geometry> mesh;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DonutModule)
};
