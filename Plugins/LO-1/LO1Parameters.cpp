/*
 * Builds the JUCE parameter layout for LO-1 and the text shown for each value. The small functions
 * in the unnamed namespace turn a plain, unnormalised value into text; createLayout passes one to
 * floatParameter along with each float range, while the integer octave brings its own lambda. No
 * state is kept between calls. The IDs must match LO1Parameters::ids letter for letter and stand
 * in the same order.
 */
#include "LO1Parameters.h"

#include <cmath>
#include <cstdio>

namespace
{
    // Value texts round halves away from zero.
    juce::String rounded (float value)
    {
        return juce::String (std::lround (value));
    }

    // The scale brings the top of a range to 100: it is 100 for a 0 to 1 parameter and 250 for
    // noise, which ends at 0.4, so the noise default of 0.02 reads "5 %".
    juce::String percent (float value, float scale)
    {
        return rounded (value * scale) + " %";
    }

    juce::String milliseconds (float value)
    {
        return rounded (value) + " ms";
    }

    juce::String toneText (float value)
    {
        // The tests rise and the first match wins, so a bound belongs to the name after it: 0.3
        // gives "Tri", and the default 0.55 falls in the blend between Tri and Saw. The blend
        // names need fromUTF8 because their arrow is not ASCII.
        if (value < 0.08f) return "Sine";
        if (value < 0.3f)  return juce::String::fromUTF8 ("Sine\xe2\x86\x92Tri");
        if (value < 0.4f)  return "Tri";
        if (value < 0.6f)  return juce::String::fromUTF8 ("Tri\xe2\x86\x92Saw");
        if (value < 0.72f) return "Saw";
        if (value < 0.92f) return juce::String::fromUTF8 ("Saw\xe2\x86\x92Sqr");
        return "Square";
    }

    juce::String cutoffText (float value)
    {
        // 1000 itself already switches unit and reads "1.00 kHz"; the default reads "500 Hz".
        if (value >= 1000.0f)
            return juce::String (value / 1000.0f, 2) + " kHz";
        return rounded (value) + " Hz";
    }

    juce::String attackText (float value)
    {
        if (value < 10.0f)
            return juce::String (value, 1) + " ms";

        char text[32];
        // %g drops trailing zeros, so from 10 ms up 250 reads "250 ms" and 12.5 reads "12.5 ms",
        // while the default below that bound reads "6.0 ms".
        std::snprintf (text, sizeof (text), "%g", (double) value);
        return juce::String (text) + " ms";
    }

    juce::String warmthText (float value)
    {
        // The 0 to 1 range spans -6 to +6 dB around 0.5; the default 0.4 gives "-1.2 dB". The plus
        // sign is added by hand, the minus comes with the number.
        const auto decibels = (value - 0.5f) * 12.0f;
        if (std::abs (decibels) < 0.1f)
            return "Flat";
        return (decibels > 0.0f ? "+" : "") + juce::String (decibels, 1) + " dB";
    }

    std::unique_ptr<juce::AudioParameterFloat> floatParameter (const char* parameterId, const char* name,
                                                               float start, float end, float step, float skew, float defaultValue,
                                                               std::function<juce::String (float)> toText)
    {
        // The lambda holds its own copy of toText, because the parameter outlives this call. Its
        // unused int is JUCE's maximum text length.
        return std::make_unique<juce::AudioParameterFloat> (
            juce::ParameterID { parameterId, 1 }, name, juce::NormalisableRange<float> (start, end, step, skew), defaultValue,
            juce::AudioParameterFloatAttributes().withStringFromValueFunction ([toText] (float value, int) { return toText (value); }));
    }
}

juce::AudioProcessorValueTreeState::ParameterLayout LO1Parameters::createLayout()
{
    const auto unitPercent = [] (float value) { return percent (value, 100.0f); };

    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (floatParameter ("tone", "Tone", 0.0f, 1.0f, 0.001f, 1.0f, 0.55f, toneText),
                floatParameter ("drive", "Drive", 0.0f, 1.0f, 0.001f, 1.0f, 0.3f, unitPercent),
                floatParameter ("subLevel", "Sub", 0.0f, 1.0f, 0.001f, 1.0f, 0.55f, unitPercent),
                floatParameter ("noiseLevel", "Noise", 0.0f, 0.4f, 0.001f, 1.0f, 0.02f, [] (float v) { return percent (v, 250.0f); }),
                std::make_unique<juce::AudioParameterInt> (
                    juce::ParameterID { "octave", 1 }, "Octave", -2, 2, 0,
                    juce::AudioParameterIntAttributes().withStringFromValueFunction ([] (int value, int)
                    {
                        // Zero counts as positive here, so the default octave reads "+0".
                        return (value >= 0 ? "+" : "") + juce::String (value);
                    })),
                // The skews put 500 Hz, 200 ms, 10 ms, 250 ms and 80 ms at mid-travel.
                floatParameter ("cutoff", "Cutoff", 30.0f, 14000.0f, 1.0f, 0.2043516f, 500.0f, cutoffText),
                floatParameter ("resonance", "Resonance", 0.0f, 1.0f, 0.001f, 1.0f, 0.55f, unitPercent),
                floatParameter ("envAmount", "Env Amount", 0.0f, 1.0f, 0.001f, 1.0f, 0.65f, unitPercent),
                floatParameter ("filterDecay", "Decay", 5.0f, 2000.0f, 0.1f, 0.2980765f, 280.0f, milliseconds),
                floatParameter ("ampAttack", "Attack", 0.5f, 500.0f, 0.1f, 0.1749349f, 6.0f, attackText),
                floatParameter ("ampSustain", "Sustain", 0.0f, 1.0f, 0.001f, 1.0f, 0.85f, unitPercent),
                floatParameter ("ampRelease", "Release", 5.0f, 2500.0f, 0.1f, 0.2986692f, 220.0f, milliseconds),
                floatParameter ("glide", "Glide", 0.0f, 1500.0f, 0.1f, 0.2364727f, 60.0f,
                                [] (float v) { return v < 0.5f ? juce::String ("Off") : milliseconds (v); }),
                floatParameter ("warmth", "Warmth", 0.0f, 1.0f, 0.001f, 1.0f, 0.4f, warmthText),
                floatParameter ("output", "Output", -24.0f, 12.0f, 0.01f, 1.0f, 0.0f,
                                [] (float v) { return juce::String (v, 1) + " dB"; }));
    return layout;
}
