#pragma once

#include "engine/MidiInputDevices.h"
#include "scripting/FastTopic.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

class Knob;
class MidiClock;
class MidiGate;
class MidiNote;
class MidiRecorderModule;
class Module;
class PitchBendModule;
class PluginModule;
class SynthEditor;
class TrackIn;

/** Carries live MIDI into the patch. Messages from the enabled MIDI inputs
    (MIDI thread), the computer keyboard and the piano roll (message thread)
    are queued under a short lock; a 2 ms message-thread timer takes the queue
    in one swap while the engine runs and routes each message to the modules
    that react to live MIDI, at every depth of the patch. The same timer sends
    clock ticks to the root's clock modules that follow an outside clock, and
    once a second compares the MIDI device list and enables new inputs.

    One per main window. The static send operations act on a module and its
    whole sub-patch; the transport calls them directly. */
class MidiProcessor : public juce::MidiInputCallback,
                      private juce::Timer,
                      private juce::AsyncUpdater
{
public:
    static constexpr int timerIntervalMs = 2;
    static constexpr int deviceListIntervalMs = 1000;
    static constexpr int lowestRoutedNote = 8;

    /** Registers with the enabled inputs of deviceManager's MIDI devices. */
    MidiProcessor (SynthEditor* editor, juce::AudioDeviceManager* deviceManager);
    /** The same over a device list of the caller's (tests). */
    MidiProcessor (SynthEditor* editor, std::unique_ptr<MidiInputDevices> devices);
    ~MidiProcessor() override;

    /** Queues a copy of the message. Any thread; the source may be null. */
    void handleIncomingMidiMessage (juce::MidiInput* source, const juce::MidiMessage& message) override;

    /** Registers the processor exactly once with every enabled input. */
    void refreshMidiInputs();

    /** Enables and listens to every input not seen at the last check; then
        remembers the present ones. Returns how many were new. */
    int checkDeviceList();

    /** Routes everything queued and sends a due clock tick (the timer's work). */
    void drain();

    int getNumQueued();
    bool isRunning() const noexcept { return running.load(); }

    std::atomic<int> selectedChannel { 0 };   // the selected track's MIDI channel; 0 matches no gate
    std::atomic<bool> clockEnabled { true };

    // Sends on a module and, depth first, its whole sub-patch -------------------
    static void sendNoteMessage (Module* module, int note, int unused = 0);
    static void sendGateMessage (Module* module, int channel, int velocity, int note, bool on);
    static void sendControllerMessage (Module* module, int controller, int channel, float value, int unused = 0);
    static void sendPitchBendMessage (Module* module, int bend, int unused = 0);
    static void sendMidiStartMessage (Module* module, int unused = 0);
    static void sendMidiStopMessage (Module* module, int unused = 0);

private:
    /** The modules one drain delivers to, found in a single walk of the patch:
        the root's children in order, each with its sub-patch depth first, as
        the static sends visit them. Rebuilt at the start of every drain that
        has messages, so a message no longer walks and casts the whole tree;
        the vectors keep their capacity, so a rebuild allocates only when the
        patch grew. What a module receives depends on its class alone, so it
        is worked out once per class: a failing dynamic_cast walks the whole
        class tree, and six of them per module were a third of a tick.
        Message thread. */
    struct Targets
    {
        enum Role : unsigned
        {
            noteRole = 1u << 0,
            gateRole = 1u << 1,
            knobRole = 1u << 2,
            pluginRole = 1u << 3,
            trackInRole = 1u << 4,
            pitchBendRole = 1u << 5,
            clockRole = 1u << 6,
            recorderRole = 1u << 7
        };

        struct ControllerTarget
        {
            Knob* knob = nullptr;             // exactly one of the three is set
            PluginModule* plugin = nullptr;
            TrackIn* trackIn = nullptr;
        };

        /** One stop of a note-on, in delivery order: each root child's
            notes, then its gates. Exactly one of the two is set. */
        struct NoteOnTarget
        {
            MidiNote* note = nullptr;
            MidiGate* gate = nullptr;
        };

        void rebuild (Module& root);
        void collect (Module* module, int depth);
        /** The roles of module's class, from the cache or found once by casting. */
        unsigned rolesOf (Module& module);

        std::vector<MidiNote*> notes;
        std::vector<MidiGate*> gates;
        std::vector<NoteOnTarget> noteOnOrder;
        std::vector<ControllerTarget> controllerTargets;
        std::vector<PitchBendModule*> pitchBends;
        std::vector<MidiClock*> clocks;
        std::vector<MidiRecorderModule*> recorders;   // root children only
        std::unordered_map<const std::type_info*, unsigned> rolesByClass;
    };

    void timerCallback() override;
    /** A message arrived: the quick timer runs until the queue is empty. */
    void handleAsyncUpdate() override;
    /** Whether the quick timer has work: messages queued, or clock modules to tick. */
    bool needsQuickTimer();
    void runningChanged (bool nowRunning);
    void route (const juce::MidiMessage& message);
    void feedRecorders (const juce::MidiMessage& message);
    void sendOwnClock (Module& root, juce::uint32 now);
    void subscribeAndRegister();
    Module* getRoot() const;

    SynthEditor* editor = nullptr;
    std::unique_ptr<MidiInputDevices> devices;
    juce::StringArray knownInputs;

    std::mutex queueLock;
    std::vector<juce::MidiMessage> queue;
    std::vector<juce::MidiMessage> taken;   // message thread: the queue being routed
    Targets targets;                          // message thread: where the taken messages go

    const int clockInterval = 20;            // 60000 / (120 x 24), whole milliseconds
    juce::uint32 lastClockTime = 0;
    juce::uint32 lastDeviceCheck = 0;
    std::atomic<bool> running { true };

    FastTopic<bool>::ScopedSubscription runningSubscription;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiProcessor)
};
