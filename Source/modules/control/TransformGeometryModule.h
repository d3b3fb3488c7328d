#pragma once

#include "graph/Module.h"

/** Moves, turns and scales a mesh by three input vectors. The catalogue
    assembles it on a plain Module (size, name, prefab flags). Built on the
    message thread; process() runs on the audio thread. */
class TransformGeometryModule : public Module
{
public:
    TransformGeometryModule() = default;

    void configurePins() override;
    juce::String getCategory() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TransformGeometryModule)
};
