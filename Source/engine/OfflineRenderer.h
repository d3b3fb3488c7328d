#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <map>
#include <set>

class AudioEngine;
class MixerPanel;
class PluginModule;
class SynthEditor;
class Track;
class TrackNavigator;

/** The export's render loop: block by block, as fast as the processor
    allows, what the audio callback does for the arrangement, the patch and
    the mixer, folded down to two channels with each channel's volume and
    exact pan gains. Top-level plug-ins are driven here instead of by the
    graph: a track's instrument gets exactly what playback plays of its MIDI
    regions (trim and length honoured), at sample positions; effects get an
    empty MIDI buffer.

    The track bridges still dispatch live MIDI into the instruments' queues
    during an export; those queues are emptied after every block and at the
    end, so no note reaches an instrument twice and live playback resumes
    with empty queues.

    Export thread (or a test's); each block holds the engine lock. */
class OfflineRenderer
{
public:
    struct Setup
    {
        AudioEngine* engine = nullptr;
        SynthEditor* editor = nullptr;
        TrackNavigator* navigator = nullptr;
        MixerPanel* mixerPanel = nullptr;
    };

    explicit OfflineRenderer (Setup setup);
    ~OfflineRenderer();

    /** Puts the plug-ins into offline mode, the bridges into bounce mode and
        collects the instruments' MIDI of [start, start + length). */
    void begin (double sampleRate, int blockSize, juce::int64 start, juce::int64 length);

    /** Renders frames [position, position + block's length) of the arrangement
        into the two channels of block (position counts from the start given to begin). */
    void renderBlock (juce::int64 position, juce::AudioBuffer<float>& block);

    /** Restores what begin changed and sets the arrangement back to 0. Called by the destructor when needed. */
    void end();

private:
    void collectMidi (juce::int64 start, juce::int64 length);
    void mixOutputs (juce::AudioBuffer<float>& block, int n);
    void mixBuses (juce::AudioBuffer<float>& block, juce::int64 position, int n);
    void clearInstrumentQueues();

    Setup setup;
    bool active = false;
    int blockSize = 128;
    juce::int64 origin = 0;
    std::map<Track*, juce::MidiBuffer> trackMidi;   // events at positions from origin
    std::set<PluginModule*> instruments;
    juce::MidiBuffer blockMidi, emptyMidi;
};
