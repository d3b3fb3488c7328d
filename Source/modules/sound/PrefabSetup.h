#pragma once

#include "graph/Module.h"

/** The common set-up of a catalogue-built sound module: rate and block size,
    size, name and the prefab flags (catalogue modules are never containers). */
struct PrefabSetup
{
    static void apply (Module& module, double sampleRate, int bufferSize, int width, int height, const juce::String& name = {})
    {
        module.sampleRate = sampleRate;
        module.bufferSize = bufferSize;
        module.setSize (width, height);
        if (name.isNotEmpty())
            module.setName (name);
        module.isPrefab = true;
        module.isContainer = false;
    }

    /** Moves the name label to the box's top-left corner, left-justified. */
    static void labelAtTopLeft (Module& module)
    {
        module.nameLabel->setJustificationType (juce::Justification::left);
        module.nameLabel->setTopLeftPosition (18, 2);
    }
};
