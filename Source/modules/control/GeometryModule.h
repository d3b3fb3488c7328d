#pragma once

#include "graph/Module.h"

/** Shows the mesh at its input, moved, turned and scaled by its vectors. The
    catalogue assembles it on a plain Module (size, name, prefab flags). Built
    on the message thread; process() runs on the audio thread. */
class GeometryModule : public Module
{
public:
    GeometryModule() = default;

    void configurePins() override;
    juce::String getCategory() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GeometryModule)
};
