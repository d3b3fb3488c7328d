#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <map>

namespace wirebank
{

/** An immutable record of the project state, published through an atomic
    shared pointer so that any thread can read a complete, consistent copy.
    Never changed after publication. */
struct ProjectSnapshot
{
    juce::String name;
    juce::int64 trackLength = 0;
    double sampleRate = 44100.0;
    int bufferSize = 128;
    float tempo = 120.0f;
    bool snapToGrid = true;

    /** A "Project" tree with one "Track" child per track record; invalid in the initial snapshot. */
    juce::ValueTree projectTree;

    /** Reference id -> file path of the project's audio files. */
    std::map<juce::String, juce::String> audioFiles;
};

} // namespace wirebank
