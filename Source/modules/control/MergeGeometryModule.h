#pragma once

#include "graph/Module.h"

/** Joins two meshes into one. The catalogue assembles it on a plain Module
    (size, name, prefab flags). Built on the message thread; process() runs on
    the audio thread. */
class MergeGeometryModule : public Module
{
public:
    MergeGeometryModule() = default;

    void configurePins() override;
    juce::String getCategory() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MergeGeometryModule)
};
