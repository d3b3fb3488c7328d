#pragma once

#include "graph/Module.h"
#include "modules/control/Geometry.h"

#include <memory>

/** Joins the meshes on Geom1 and Geom2 into one new mesh (B's indices moved
    past A's vertices); with one input it offers a copy of that mesh, with
    none no mesh. Rebuilds only when an input mesh changed. process() runs on
    the audio thread. */
class MergeGeometryModule : public Module
{
public:
    MergeGeometryModule() = default;

    void process() override;
    void paint (juce::Graphics& g) override;
    void configurePins() override;
    juce::String getCategory() override;
    juce::String getDescription() override;

    std::shared_ptr<const Geometry> meshA, meshB, mergedMesh;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MergeGeometryModule)
};
