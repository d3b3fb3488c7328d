#pragma once

#include "graph/Module.h"
#include "graph/Vector3.h"

/** Makes a vector of its three value inputs (an input without exactly one
    connection reads 0). Built on the message thread; process() runs on the
    audio thread. */
class VectorModule : public Module
{
public:
    VectorModule() = default;

    void process() override;
    void paint (juce::Graphics& g) override;
    void configurePins() override;
    juce::String getCategory() override;

    Vector3 getLastVector() const noexcept { return last; }

private:
    Vector3 last;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VectorModule)
};
