#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <set>
#include <vector>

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

    Each track is read as it last published its layout when the export
    begins (its regions, whether it is enabled, its instrument), since the
    user may edit, switch or delete any of them meanwhile. An instrument is
    driven only in blocks in which it is still one of the patch's modules:
    one the user took out of the patch may be freed at any time after.

    The plug-ins' offline mode is switched by the owner, on the message
    thread (PluginMode).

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

    class PluginMode;

    explicit OfflineRenderer (Setup setup);
    ~OfflineRenderer();

    /** Makes the renderer drive the top-level plug-ins, puts the bridges into
        bounce mode and collects the instruments' MIDI of [start, start + length). */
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
    /** Whether module is a child of the patch's root; call with the engine lock held. */
    bool isInPatch (const PluginModule* module) const;

    /** What an enabled track's instrument plays: events at positions from origin. */
    struct Part
    {
        PluginModule* instrument = nullptr;   // identity; used only while isInPatch
        juce::MidiBuffer events;
    };

    Setup setup;
    bool active = false;
    int blockSize = 128;
    juce::int64 origin = 0;
    std::vector<Part> parts;                 // in track order
    std::set<PluginModule*> instruments;     // of every track, enabled or not; identities
    juce::MidiBuffer blockMidi, emptyMidi;
};

/** Switches the hosted plug-ins (the patch's plug-in modules and the inserts
    of the mixer's strips) to offline processing, and back with restore() or
    when it goes away. Plug-in hosts expect both on the message thread, so the
    export switches before its thread starts and after it has ended. The
    modules are held weakly and their instances looked up when switching back:
    a module deleted meanwhile is skipped; one taken out of the patch is
    switched back all the same, since undo may bring it back. Message thread. */
class OfflineRenderer::PluginMode
{
public:
    explicit PluginMode (const Setup& setup);
    ~PluginMode();

    /** Switches the plug-ins back to realtime processing; only the first call does anything. */
    void restore();

private:
    void switchTo (bool nonRealtime);

    std::vector<juce::Component::SafePointer<PluginModule>> modules;

    JUCE_DECLARE_NON_COPYABLE (PluginMode)
};
