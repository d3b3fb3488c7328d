#pragma once

#include "graph/Module.h"

/** A caption in large bold type on the patch and the control surface. It has
    no pins and, unlike the other catalogue modules, stays editable as a
    container. Message thread. */
class LabelModule : public Module
{
public:
    explicit LabelModule (juce::String text);

    void configurePins() override;
    juce::String getCategory() override;
    Layer getLayer() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LabelModule)
};
