#pragma once

#include "RIF1AudioProcessor.h"

class RIF1AudioProcessorEditor final : public juce::AudioProcessorEditor
{
public:
    explicit RIF1AudioProcessorEditor (RIF1AudioProcessor&);
    ~RIF1AudioProcessorEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    RIF1AudioProcessor& processor;
};
