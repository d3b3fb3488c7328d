#pragma once

#include "graph/Module.h"

/** A vertical fader that sets a value and sends controller events. Built on
    the message thread; process() runs on the audio thread. */
class SliderModule : public Module
{
public:
    SliderModule();

    void configurePins() override;
    juce::String getCategory() override;
    Layer getLayer() override;
    void setLocked (bool isLocked) override;
    void setCurrentLayer (Layer layer) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SliderModule)
};
