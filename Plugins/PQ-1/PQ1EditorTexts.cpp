/*
 * Turns pad numbers, notes, sample facts and knob values into the texts the editor shows; the
 * functions keep no state.
 */
#include "PQ1EditorTexts.h"

namespace PQ1::EditorTexts
{
    namespace
    {
        // Halves away from zero, as the knob texts round.
        int roundAway (double value) { return (int) (value < 0.0 ? -std::floor (-value + 0.5) : std::floor (value + 0.5)); }
    }

    // Counts from one: index 0 gives "01" and 15 gives "16".
    juce::String padNumber (int padIndex)
    {
        return juce::String (padIndex + 1).paddedLeft ('0', 2);
    }

    // Middle C, note 60, is written as C4, so 36 is C2.
    juce::String noteName (int note)
    {
        return juce::MidiMessage::getMidiNoteName (note, true, true, 4);
    }

    // A negative note means that the pad has none of its own and uses its slot's default.
    int triggerNote (const Pad& pad, int padIndex)
    {
        const auto own = pad.midiNote.load();
        return own >= 0 ? own : getDefaultSlot (padIndex).midiNote;
    }

    juce::String padTitle (int padIndex)
    {
        return "PAD " + padNumber (padIndex) + juce::String::fromUTF8 ("  \xc2\xb7  ")
               + getDefaultSlot (juce::jlimit (0, 15, padIndex)).longName;
    }

    juce::String sampleInfo (int frames, double sampleRate, int channels)
    {
        // 66150 frames at 44100 Hz give 1.50 s. The jmax prevents a division by zero when the rate
        // is 0.
        return "Duration: " + juce::String ((double) frames / juce::jmax (sampleRate, 1.0), 2) + " s   "
               + "Samples: " + juce::String (frames) + "   "
               + "Rate: " + juce::String ((int) sampleRate) + " Hz   "
               + "Channels: " + juce::String (channels);
    }

    juce::String decibels (double value)
    {
        return juce::String (value, 1) + " dB";
    }

    juce::String pan (double value)
    {
        // Values this close to the middle count as centre; -0.25 gives "L25".
        if (std::abs (value) < 0.01)
            return "C";
        return juce::String (value < 0.0 ? "L" : "R") + juce::String (roundAway (std::abs (value) * 100.0));
    }

    // Cuts towards zero, so 12.9 shows as 12.
    juce::String truncated (double value, const char* unit)
    {
        return juce::String ((int) value) + " " + unit;
    }

    // 0.125 is 12.5 percent and shows as "13 %".
    juce::String percentOfOne (double value)
    {
        return juce::String (roundAway (value * 100.0)) + " %";
    }
}
