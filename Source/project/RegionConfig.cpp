#include "project/RegionConfig.h"

RegionConfig::RegionConfig()
    : clip (std::make_unique<ClipConfig>()),
      midiMessages (std::make_unique<std::vector<std::unique_ptr<juce::MidiMessage>>>())
{
}

RegionConfig::~RegionConfig() = default;
