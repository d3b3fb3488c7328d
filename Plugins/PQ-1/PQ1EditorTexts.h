#pragma once

#include "PQ1Pad.h"

namespace PQ1::EditorTexts
{
    /** The pad's number as two digits, "01" to "16". */
    juce::String padNumber (int padIndex);
    /** A note's name with sharps and octave, middle C (60) as C4. */
    juce::String noteName (int note);
    /** The pad's own note when set (0 or above), else its slot's. */
    int triggerNote (const Pad&, int padIndex);
    /** "PAD 01  ·  KICK": the pad panel's title. */
    juce::String padTitle (int padIndex);
    /** "Duration: 0.50 s   Samples: 22050   Rate: 44100 Hz   Channels: 2". */
    juce::String sampleInfo (int frames, double sampleRate, int channels);

    // The pad panel's knob texts.
    juce::String decibels (double value);      ///< "-3.5 dB"
    juce::String pan (double value);           ///< "C", "L50", "R100"
    juce::String truncated (double value, const char* unit);   ///< "12 st", "0 ms"
    juce::String percentOfOne (double value);  ///< 0.123 -> "12 %"

    /** What the sample choosers of the pad and its panel offer. */
    inline constexpr const char* sampleFilePatterns = "*.wav;*.aif;*.aiff;*.flac;*.ogg;*.mp3";
}
