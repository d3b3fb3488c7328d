#include "RIF1AudioProcessorEditor.h"

RIF1AudioProcessorEditor::RIF1AudioProcessorEditor (RIF1AudioProcessor& owner)
    : AudioProcessorEditor (owner), processor (owner)
{
    setSize (920, 696);
}

RIF1AudioProcessorEditor::~RIF1AudioProcessorEditor() = default;

void RIF1AudioProcessorEditor::paint (juce::Graphics& g) { g.fillAll (juce::Colours::black); }
void RIF1AudioProcessorEditor::resized() {}
