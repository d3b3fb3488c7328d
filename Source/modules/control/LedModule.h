#pragma once

#include "graph/Module.h"

/** A lamp on the control surface that lights with its input value. Built on
    the message thread; process() runs on the audio thread. */
class LedModule : public Module
{
public:
    LedModule();

    void configurePins() override;
    juce::String getCategory() override;
    Layer getLayer() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LedModule)
};
