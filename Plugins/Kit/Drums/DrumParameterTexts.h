#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <functional>
#include <memory>

/** The value texts and the parameter factory shared by the drum synthesizers'
    parameter layouts. Texts are pure functions of the plain value. */
namespace DrumParameterTexts
{
    /** value x 100 rounded half away from zero, then " %". */
    inline juce::String percent (float value) { return juce::String (std::lround (value * 100.0f)) + " %"; }

    /** kHz with two decimals from 1000 Hz on, whole Hz below. */
    inline juce::String frequency (float value)
    {
        if (value >= 1000.0f)
            return juce::String (value / 1000.0f, 2) + " kHz";
        return juce::String (std::lround (value)) + " Hz";
    }

    /** "Flat" near zero, else the tilt in dB (x 9) with one decimal and a sign. */
    inline juce::String tone (float value)
    {
        if (std::abs (value) < 0.01f)
            return "Flat";
        return (value >= 0.0f ? "+" : "") + juce::String (value * 9.0f, 1) + " dB";
    }

    inline std::function<juce::String (float)> decimals (int places, const juce::String& suffix)
    {
        return [places, suffix] (float value) { return juce::String (value, places) + suffix; };
    }

    inline std::function<juce::String (float)> signedDecimals (int places, const juce::String& suffix)
    {
        return [places, suffix] (float value) { return "+" + juce::String (value, places) + suffix; };
    }

    /** Truncated toward zero to a whole number. */
    inline std::function<juce::String (float)> whole (const juce::String& suffix)
    {
        return [suffix] (float value) { return juce::String ((int) value) + suffix; };
    }

    /** A float parameter with version hint 1, a range with interval and skew,
        and a value-to-text function (no text-to-value function). */
    inline std::unique_ptr<juce::AudioParameterFloat> makeParameter (const char* parameterId, const char* name,
                                                                       float start, float end, float interval, float skew,
                                                                       float defaultValue,
                                                                       std::function<juce::String (float)> text)
    {
        return std::make_unique<juce::AudioParameterFloat> (
            juce::ParameterID { parameterId, 1 }, name,
            juce::NormalisableRange<float> (start, end, interval, skew), defaultValue,
            juce::AudioParameterFloatAttributes().withStringFromValueFunction (
                [text = std::move (text)] (float value, int) { return text (value); }));
    }
}
