#pragma once

#include "graph/Module.h"

/** A caption in large bold type on the patch and the control surface. It has
    no pins and, unlike the other catalogue modules, stays editable as a
    container. Message thread. */
class LabelModule : public Module
{
public:
    explicit LabelModule (juce::String text);

    /** Draws nothing: only the name label shows (no frame, no icon). */
    void paint (juce::Graphics& g) override;

    /** The caption turns orange while selected, white otherwise. */
    void setSelected (bool shouldBeSelected) override;

    void configurePins() override;
    juce::String getCategory() override;
    Layer getLayer() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LabelModule)
};
