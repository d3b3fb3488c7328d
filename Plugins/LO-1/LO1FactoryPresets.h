#pragma once

#include "TablePresets/PresetManager.h"

#include <array>

/** LO-1's sixteen factory presets, "Init" first. */
namespace LO1FactoryPresets
{
    /** Appends a preset whose fifteen values follow the parameter layout's order. */
    void addFactoryPreset (PresetManager&, const juce::String& name, const std::array<float, 15>& values);

    /** Appends all sixteen in their listed order. */
    void addAll (PresetManager&);
}
