#pragma once

#include <juce_core/juce_core.h>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

/** What a host should see of each of Wirebank's plug-ins: its buses, MIDI,
    tail and latency, its own parameters with their texts and plain values,
    and a few parameter moves that make its state differ from a fresh one.
    The conformance suites check every plug-in against its row. */
namespace PluginExpectations
{
    inline constexpr float unchecked = std::numeric_limits<float>::quiet_NaN();

    /** One parameter the plug-in shows, found by its name. Texts are the
        plug-in's own (VST3 shows them; JUCE's LV2 host shows plain numbers,
        and the names of a choice). Each end and the default is checked by its
        text where one is given for the format, else by the number its text reads. */
    struct Parameter
    {
        const char* name;
        const char* textAtMinimum = nullptr;
        const char* textAtDefault = nullptr;
        const char* textAtMaximum = nullptr;
        const char* textAtHalf = nullptr;           ///< at normalised 0.5, VST3
        float minimum = unchecked, defaultValue = unchecked, maximum = unchecked;
        float tolerance = 0.011f;                   ///< for the numbers
        float normalisedDefault = unchecked;
        const char* label = nullptr;                ///< VST3 shows units
        bool choice = false;                        ///< LV2 shows the choice's names too

        Parameter texts (const char* atMinimum, const char* atDefault, const char* atMaximum) const
        {
            auto copy = *this;
            copy.textAtMinimum = atMinimum;
            copy.textAtDefault = atDefault;
            copy.textAtMaximum = atMaximum;
            return copy;
        }
        Parameter numbers (float newMinimum, float newDefault, float newMaximum, float newTolerance = 0.011f) const
        {
            auto copy = *this;
            copy.minimum = newMinimum;
            copy.defaultValue = newDefault;
            copy.maximum = newMaximum;
            copy.tolerance = newTolerance;
            return copy;
        }
        Parameter half (const char* text) const          { auto copy = *this; copy.textAtHalf = text; return copy; }
        Parameter normalised (float value) const         { auto copy = *this; copy.normalisedDefault = value; return copy; }
        Parameter withLabel (const char* text) const     { auto copy = *this; copy.label = text; return copy; }
        Parameter asChoice() const                       { auto copy = *this; copy.choice = true; return copy; }
    };

    inline Parameter named (const char* name) { return Parameter { name }; }
    inline Parameter defaultText (const char* name, const char* text) { return named (name).texts (nullptr, text, nullptr); }

    /** Latency in samples at a sample rate, as a closed range. */
    struct Latency
    {
        double sampleRate;
        int fewest, most;
    };

    /** A parameter move, as a normalised value, and how closely it must come back. */
    struct Move
    {
        const char* name;
        float value;
        float tolerance = 1.0e-3f;
    };

    struct Plugin
    {
        const char* name = "";
        bool acceptsMidi = false, producesMidi = false, isInstrument = false;
        int mainInputs = 2, mainOutputs = 2;
        bool sideChain = false;                         ///< a further input bus
        double tailSeconds = unchecked;                 ///< VST3 (JUCE's LV2 host shows none)
        std::vector<Latency> latencies;
        std::vector<Parameter> parameters;             ///< every parameter of its own
        std::vector<Move> moves;
        bool hostBypass = false;                        ///< its bypass is the host's bypass switch
        bool bypassKeepsLatency = true;                 ///< bypassed, the dry signal comes out as late as the processed one
        /** Known faults on the audio thread that are not mended yet, allowed
            at their measured size so that they cannot grow unseen. */
        int knownLocksPerBlock = 0;                     ///< beyond the wrapper's callback lock
        int knownAllocationsPerBlock = 0;
        const char* knownRealtimeFault = nullptr;       ///< why
        const char* filesOnceItPlays = "";              ///< below HOME, as ScopedTemporaryHome lists them
    };

    /** The row of the plug-in named, e.g. "NB-1"; fails the test when there is none. */
    const Plugin& of (const juce::String& name);
}
