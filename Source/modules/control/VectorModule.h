#pragma once

#include "graph/Module.h"

/** Makes a vector of three values. The catalogue assembles it on a plain
    Module (size, name, prefab flags). Built on the message thread; process()
    runs on the audio thread. */
class VectorModule : public Module
{
public:
    VectorModule() = default;

    void configurePins() override;
    juce::String getCategory() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VectorModule)
};
