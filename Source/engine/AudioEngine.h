#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <memory>

class AudioLevelMeter;
class AudioManager;
class Metronome;
class Mixer;
class MixerPanel;
class Module;
class Sampler;
class SpectrumAnalyzer;
class SynthEditor;
class TrackNavigator;
class TransportDisplayComponent;

/** The engine's main loop: once per device block it takes the input, meters
    it, feeds the spectrum display, plays the sample preview, runs the whole
    patch and mixes the patch's routing modules through the mixer to the
    device, with the metronome and the master channel; then it advances the
    arrangement's play position.

    The main window owns one engine and hands it the device layer's calls;
    tests feed it buffers directly. getNextAudioBlock() runs on the audio
    thread and never waits: the graph is entered through a try-lock of the
    AudioManager engine lock, and a busy lock skips the graph for the block.
    Device blocks longer than a pin buffer are run in pieces of at most
    Pin::maxBlockSize frames, so no module sees a longer block.

    The object pointers are set on the message thread before the device
    starts (the optional displays at any time: they are atomics); whoever
    removes one stops the device or holds the engine lock first. */
class AudioEngine : public juce::AudioSource
{
public:
    /** Fetches the AudioManager (and the mixer) here, on the message thread,
        so the audio thread never creates a singleton. */
    AudioEngine();
    ~AudioEngine() override;

    void prepareToPlay (int samplesPerBlockExpected, double newSampleRate) override;
    void releaseResources() override;
    void getNextAudioBlock (const juce::AudioSourceChannelInfo& info) override;

    /** Runs a module, then its children: input terminals, inner modules,
        output terminals, each group in child-list order. Audio thread, or
        the export thread while the bounce flag is set. */
    void processModule (Module* module);

    /** The export's mix of one block of n frames, after the graph has run,
        into the two channels of stereo: every audio output folded into the
        pair with its channel's volume and pan, then aux outputs, sends,
        buses and the master, as the callback mixes them. The caller holds
        the engine lock. */
    void mixOffline (juce::AudioBuffer<float>& stereo, int n, int position);

    /** Longest piece of a device block that the graph is run with. */
    static int getMaxChunkSize() noexcept;

    // The state the callback reads and writes.
    double sampleRate = 44100.0;
    int blockSize = 512;                  // as the device announced it
    std::atomic<bool> bounce { false };   // an export renders; the callback outputs silence
    std::atomic<bool> engineRunning { false };

    SynthEditor* patchEditor = nullptr;
    std::shared_ptr<MixerPanel> mixerPanel;  // shared with the patch editor
    TrackNavigator* arrangement = nullptr;
    TransportDisplayComponent* transportDisplay = nullptr;
    std::unique_ptr<Metronome> metronome;

    std::atomic<AudioLevelMeter*> inputMeter { nullptr };
    std::atomic<SpectrumAnalyzer*> spectrumAnalyzer { nullptr };
    std::atomic<Sampler*> previewSampler { nullptr };

    juce::AudioBuffer<float> inputCopy;
    juce::AudioBuffer<float> metronomeBuffer;

    juce::int64 callbackStart = 0;    // ms, start of the previous callback
    juce::int64 callbackPeriod = 0;   // ms, between the starts of the last two callbacks
    std::atomic<int> cpuFigure { 0 }; // percent of the callback period spent in the callback

private:
    /** Runs every stage for one piece of a device block; returns true when
        the graph ran (the engine lock was taken). */
    bool renderBlock (const juce::AudioSourceChannelInfo& info);

    void copyInput (const juce::AudioSourceChannelInfo& info);
    void meterInput (const juce::AudioSourceChannelInfo& info);
    void captureSpectrum (const juce::AudioSourceChannelInfo& info);
    void playPreview (const juce::AudioSourceChannelInfo& info);
    void feedAudioInputs (const juce::AudioSourceChannelInfo& info);
    void mixAuxOutputs (const juce::AudioSourceChannelInfo& info);
    /** Adds each bound track's pre-fader sends into the bus mix buffers. */
    void mixSends (int numFrames);
    void mixBuses (const juce::AudioSourceChannelInfo& info, int position, bool playing, bool recording);
    void mixAudioOutputs (const juce::AudioSourceChannelInfo& info);
    void mixMetronome (const juce::AudioSourceChannelInfo& info, int position);
    void processMaster (const juce::AudioSourceChannelInfo& info);
    void advancePosition (int numFrames);

    AudioManager* audioManager = nullptr;
    Mixer* mixer = nullptr;
    int engineBlockSize = 512;                   // what the graph is prepared for
    std::atomic<int> requestedMeterChannels { -1 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioEngine)
};
