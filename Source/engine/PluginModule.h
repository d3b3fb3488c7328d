#pragma once

#include "engine/OfflinePlayHead.h"
#include "engine/PluginManager.h"
#include "graph/Module.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>
#include <thread>

/** The module that hosts one VST3 or LV2 plug-in in the patch: stereo audio in
    and out, MIDI from its "G" pin and from the MIDI input routing, an optional
    side-chain input, an editor window and the plug-in's state in the patch.
    It is also the insert of the channel strips (processBuffer) and is driven
    block by block by the offline export.

    A plug-in is loaded by the name of its description file in
    ~/.Wirebank/plugins; the first load of a plug-in build is validated in a
    worker process. The name, program and state of a plug-in that cannot be
    hosted (no device, no description) are kept, so a saved patch keeps them.

    Threads: loading, the editor, state and properties on the message thread;
    process, processBuffer, setSampleRate and setBuffersize on the audio (or
    export) thread, which only ever tries the module's locks: a busy lock
    gives a silent graph block or an unchanged insert buffer. The instance is
    prepared for the longest block the engine hands over; a new rate or a
    longer block is prepared again on the message thread while the module
    skips its blocks. */
class PluginModule : public Module,
                     private juce::Timer
{
public:
    PluginModule (double sampleRateToUse, int bufferSizeToUse);
    ~PluginModule() override;

    /** Loads the plug-in described by ~/.Wirebank/plugins/<name>, replacing a
        hosted one. Names that could leave that folder are refused and not
        kept. Without an open device, or without a readable description, the
        name is kept but nothing is hosted. A plug-in that fails validation is
        refused with a message box ("Plugin abgelehnt") and the module stays
        as it was. Returns true when an instance of that plug-in is hosted. */
    bool selectPlugin (juce::String name);

    /** With an instance, its state block as standard Base64 (RFC 4648,
        padded, no line breaks); without one, the state text last restored
        (empty when none), so that it survives a save. */
    juce::String getPluginState();

    /** Restores a state given as standard Base64. Text that is not valid
        Base64 is refused and logged, and nothing changes. With an instance the
        bytes go to its setStateInformation (an exception it throws is caught
        and logged); without one the text is kept for getPluginState and given
        to the plug-in once it is hosted. */
    bool setPluginState (juce::String state);

    juce::String getPluginName() const { return pluginName; }

    /** Hosts an instance made elsewhere, replacing a hosted one: sets up its
        side chain, prepares it for the rate and block size (at least the
        longest block the engine hands over) and installs it. selectPlugin
        ends here after its checks; the plug-in must have been validated. */
    void install (std::unique_ptr<juce::AudioPluginInstance> newInstance, double rate, int blockSize);

    /** The folder of the plug-in description files. */
    static juce::File getDescriptionFolder();

    /** Shows the plug-in's editor in a window of its own, or brings an open
        one to the front. Nothing without an instance or an editor. */
    void openPluginWindow();

    PluginManager::PluginWindow* getPluginWindow() const noexcept { return editorWindow.get(); }

    /** Closes the editor window, if one is open. */
    void closePluginWindow();

    /** Queues the event's MIDI message for the next block (a note-on with
        velocity 0 as a note-off) and deletes the event. */
    void eventReceived (Event* event) override;

    /** Queues a MIDI message for the next block, at its first sample. */
    void queueMidi (const juce::MidiMessage& message);

    /** One graph block of the module's block size with the queued MIDI;
        nothing while externally driven. */
    void process() override;

    /** One block of the module's block size with the given MIDI. */
    void process (juce::MidiBuffer* midi);

    /** One block of the given length with the given MIDI. */
    void process (juce::MidiBuffer* midi, int numSamples);

    /** The block itself; a null MIDI buffer means the queue. */
    void processInternal (juce::MidiBuffer* midi, int numSamples);

    /** Runs the buffer through the plug-in in place, with no MIDI, the play
        head at the given position. Unchanged without an instance or while the
        plug-in is busy being replaced or prepared. */
    void processBuffer (juce::AudioBuffer<float>& buffer, long long samplePosition, bool playing, bool recording);

    void setSampleRate (float rate) override;
    void setBuffersize (int size) override;

    void configurePins() override;
    juce::String getCategory() override;
    juce::Array<juce::PropertyComponent*>* getProperties() override;
    void createProperties() override;
    void paint (juce::Graphics& g) override;

    int getSidechainChannels() const noexcept { return sideChainChannels; }

    /** Held by a block while it runs the plug-in; the audio thread only tries
        it, so code that drives the instance directly (an offline bounce)
        holds it to keep the live path off the plug-in. */
    juce::CriticalSection& getProcessingLock() noexcept { return processingLock; }
    double getPreparedSampleRate() const noexcept { return preparedSampleRate; }
    int getPreparedBlockSize() const noexcept { return preparedBlockSize; }

    /** The output gain of a graph block: +12 dB, or +6 dB when externally driven. */
    static constexpr float graphOutputGain = 3.981072f;
    static constexpr float drivenOutputGain = 1.995262f;

    /** How long a validation run may take; tests shorten it. */
    static std::atomic<int> validationTimeLimitMs;

    std::unique_ptr<juce::AudioPluginInstance> instance;
    int currentProgram = 0;

    std::atomic<bool> resetRequest { false };
    std::atomic<juce::int64> pendingPosition { -1 };
    std::atomic<juce::int64> playPosition { 0 };
    std::atomic<bool> externallyDriven { false };
    OfflinePlayHead playHead;

    /** MIDI waiting for the next graph block. Other code may append 3-byte
        messages at sample 0 while holding midiQueueLock. */
    juce::MidiBuffer midiQueue;
    juce::CriticalSection midiQueueLock;

private:
    class PluginValueListener;

    void timerCallback() override;
    /** Asks for a stereo, then a mono second input bus: 2, 1 or 0 channels. */
    static int trySetupSidechainBus (juce::AudioPluginInstance& plugin);
    void addSidechainPins();
    void removeSidechainPins();
    void prepareNow (double rate, int blockSize);
    void requestPrepare (double rate, int blockSize);
    void storePosition (juce::int64 samplePosition);
    void silenceOutputs (int numSamples);
    bool restoreState (const juce::MemoryBlock& state);
    void showRefusal (const juce::String& name, const juce::String& reason);

    juce::String pluginName;
    juce::String heldState;  // standard Base64; kept while no instance is loaded

    juce::CriticalSection processingLock;
    juce::AudioBuffer<float> pluginBuffer;
    juce::MidiBuffer midiInBlock;     // the queue's events while a block runs
    juce::MidiBuffer graphThreadMidi; // events sent by modules on the graph's own thread
    juce::MidiBuffer noMidi;
    std::atomic<std::thread::id> graphThread {};

    double preparedSampleRate = 44100.0;
    int preparedBlockSize = 0;
    std::atomic<bool> prepareRequested { false };
    std::atomic<double> requestedRate { 44100.0 };
    std::atomic<int> requestedBlockSize { 0 };

    int sideChainChannels = 0;
    int sideChainPinIndex[2] { -1, -1 };

    std::unique_ptr<PluginManager::PluginWindow> editorWindow;
    std::unique_ptr<juce::Value> pluginNameValue;
    std::unique_ptr<PluginValueListener> nameListener;
    juce::ChoicePropertyComponent* choiceProperty = nullptr;
    juce::Array<juce::PropertyComponent*> propertyList;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginModule)
};
