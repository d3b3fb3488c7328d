#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

/** The impulse responses HOL-1 can load: twelve factory rooms synthesised on
    demand from a recipe per kind (no sample data ships), then the user's own
    files from ~/.config/HOL-1/IRs. renderIR turns one entry into a stereo IR
    shaped by the "size" and "decay" parameters.

    No lock of its own and never used by the audio thread: the processor
    serialises rescans and renders with its IR lock. */
class IRLibrary
{
public:
    struct Entry
    {
        juce::String name;          ///< display name; the key presets and the host state select by
        bool isFactory = false;
        int kind = 0;               ///< synthesis kind 0-11 of a factory entry
        juce::File file;            ///< a user entry's file
        float lengthSeconds = 3.0f; ///< a factory entry's base length
    };

    IRLibrary();

    /** Appends the twelve factory entries (the constructor does). */
    void buildFactoryEntries();

    /** userApplicationData / "HOL-1" / "IRs", created when missing. */
    juce::File getUserIRFolder() const;

    /** Replaces the user entries by the folder's *.wav, *.aif, *.aiff and *.flac
        files (any letter case), ordered by path ignoring case. Lists only:
        a missing folder is not created. */
    void rescanUserIRs();

    /** The entry's IR at sampleRate: two channels, peak 0.85 (silence stays
        silence). size and decay are the normalised parameters. An index past
        the end renders entry 0. description receives "name  ·  4.16 s  ·  2 ch". */
    juce::AudioBuffer<float> renderIR (int index, float size, float decay, juce::String& description) const;

    /** One early reflection of a factory room: a signed impulse per channel. */
    struct Reflection
    {
        int leftPosition = 0;
        float leftGain = 0.0f;
        int rightPosition = 0;
        float rightGain = 0.0f;
    };

    /** The early reflections of a factory kind in an IR of that many samples:
        within the first 180 ms, each right one within 20 samples of its left partner. */
    static std::vector<Reflection> earlyReflections (int kind, double sampleRate, int length);

    /** The index of the first entry of exactly that name, or -1. */
    int indexOf (const juce::String& name) const;

    /** Longest IR, and longest part of a user file that is read, in seconds. */
    static constexpr double maximumSeconds = 22.0;

    std::vector<Entry> entries;
    double sampleRate = 48000.0;

private:
    juce::AudioBuffer<float> renderFactory (const Entry&, float sizeScale, float decayScale, juce::String& description) const;
    juce::AudioBuffer<float> renderUserFile (const Entry&, float sizeScale, float decayScale, juce::String& description) const;
    juce::AudioBuffer<float> readUserFile (const juce::File&) const;
};
