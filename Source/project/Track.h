#pragma once

#include "project/AudioRegion.h"
#include "project/AutomationModel.h"
#include "project/MidiRegion.h"
#include "project/PublishedSnapshot.h"
#include "project/RecordingTake.h"
#include "scripting/FastTopic.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <memory>
#include <utility>
#include <vector>

class AutomationLane;
class EventListener;
class Mixer;
class MixerPanel;
class MultiComponentDragger;
class PluginModule;
class ResizeConstrainer;
class ValueCallback;
class TrackNavigator;

/** One lane of the arrangement: its audio or MIDI regions (owned child
    components), its mixer-facing state (volume, pan, mute, solo, sends,
    inserts), its automation with two lane views, and the playback step that
    the arrangement runs once per block.

    Threads. Everything is edited on the message thread. The audio and export
    threads read only immutable snapshots that the track publishes after each
    change (the region layout with the lane's enabled state and its bound
    instrument, the automation lanes with their parsed targets and the
    plug-in parameter cache) and atomics (flags, gains, sends, play
    position); an old snapshot is freed on the message thread once no reader
    can see it, so playback never waits and never reads what an edit changes.
    The listener list, the bound modules and the track's membership in the
    arrangement change only under the engine lock (as graph edits do). */
class Track : public juce::Component,
              public juce::ChangeBroadcaster,
              public juce::ChangeListener
{
public:
    enum Type { AUDIO = 0, MIDI = 1, INSTRUMENT = 2 };
    enum BusParam { SEND = 0, VOLUME = 1, PAN = 2, MUTE = 3 };

    /** One send of the track to a bus: the BusOut module's index and the amount. */
    struct Send
    {
        juce::int64 busModuleIndex = 0;
        float amount = 0.0f;
    };

    /** One automatable plug-in parameter: the playback step writes value then
        sets pending; the arrangement's timer exchanges pending and sends. */
    struct CachedAutomationParam
    {
        juce::String paramId;
        juce::AudioProcessorParameter* parameter = nullptr;  // not owned
        std::atomic<float> value { 0.0f };
        std::atomic<bool> pending { false };
        float lastSent = std::numeric_limits<float>::quiet_NaN();  // message thread only
    };

    using ParamCache = std::vector<std::unique_ptr<CachedAutomationParam>>;

    /** What playback reads of one region. */
    struct PlaybackRegion
    {
        const Region* region = nullptr;   // identity only; never dereferenced by playback
        juce::int64 start = 0;
        juce::int64 length = 0;
        juce::int64 sourceStart = 0;
        float gain = 1.0f;
        bool isMidi = false;
        AudioRegion::Audio audio;
        MidiRegion::PlayableMessages messages;
    };

    struct Layout
    {
        std::vector<PlaybackRegion> regions;   // in region order
        RecordingTake* take = nullptr;         // the running take, written by setSample
        bool enabled = true;                   // isEnabled() as the lane and its parents last stood
        /** The instrument module as bound last; identity only. The patch owns
            it: a reader may use it only while it finds it among the patch's
            modules, under the engine lock (nothing leaves the patch, let
            alone goes, without that lock). */
        PluginModule* instrument = nullptr;
    };

    /** A lane as playback reads it, with its target parsed once. */
    struct PlaybackLane
    {
        enum Target { plugin, busSend, busVolume, busPan, busMute, none };

        wirebank::automation::Lane lane;
        Target target = none;
        juce::int64 bus = 0;
        int cacheIndex = -1;   // the first cache entry with the lane's id, for plug-in lanes
    };

    struct AutomationPlayback
    {
        std::vector<PlaybackLane> lanes;          // lanes with at least one point, in model order
        std::shared_ptr<const ParamCache> cache;  // shared with the arrangement's timer
    };

    Track (Type trackType = AUDIO, double sampleRate = 44100.0, MultiComponentDragger* dragger = nullptr);
    ~Track() override;

    Type getType() const noexcept { return (Type) type.load(); }

    // Sends (message thread edits; any thread reads) ----------------------------
    static constexpr int maxSends = 64;
    bool addSend (juce::int64 busModuleIndex, float amount);
    bool removeSend (int index);
    void setSendAmount (int index, float amount) noexcept;
    void setSendBus (int index, juce::int64 busModuleIndex) noexcept;
    int getNumSends() const noexcept;
    Send getSend (int index) const noexcept;

    // Regions (message thread) -------------------------------------------------
    /** Takes ownership of region and places it on the track. */
    Region* addRegion (std::unique_ptr<Region> region);
    /** An audio region "new" over a copy of buffer (silent when null), at
        start exactly: lowered to the block grid its audio would play early,
        which the audio thread's sample-exact playback does not need. Like every
        added region it becomes the current one, the only one whose selected
        flag is set, and stays out of the dragger's selection; the first
        region of an empty lane gives the lane its name. */
    AudioRegion* addRegion (const juce::AudioBuffer<float>* buffer, double rate, juce::int64 start, juce::int64 length);
    /** An audio region loaded from file, placed as above; null (and the reason logged) when it cannot be read. */
    AudioRegion* addRegion (const juce::File& file, const juce::String& clipRef, juce::int64 start);
    /** An empty MIDI region at start (logged), placed as above. */
    MidiRegion* addMidiRegion (double rate, juce::int64 start, juce::int64 length);
    void attachRegion (Region* region);
    /** Places many regions at once, as adding them one by one would (the last
        becomes the current and selected one), publishing once: opening a
        project takes time in proportion to its regions. */
    void adoptRegions (std::vector<std::unique_ptr<Region>> added);
    /** Takes a region off the track without deleting it; the track forgets it everywhere. */
    void detachRegion (Region* region);
    /** Deletes a region of the track. */
    void removeRegion (Region* region);
    Region* getRegionAt (juce::int64 samplePos) const;

    // Region editing (message thread; TrackRegionEditing.cpp) -----------------
    /** Deletes the regions in the dragger's selection (the flag is not read). */
    void removeSelectedRegions (bool unused = false);
    /** Joins the selected regions of the track's kind into one new region; false when fewer than two. */
    bool mergeSelectedRegions();
    void consolidateSelectedRegions();
    void reverseSelectedAudioRegions();
    /** Appends copies of the regions in the dragger's selection to the Session's clipboard. */
    void copySelectedRegions();
    void duplicateSelectedRegions();
    /** A copy of source at the first free start at or after position; null when source does not fit the track. */
    Region* pasteRegion (Region* source, juce::int64 position);
    /** Pastes the clipboard one after another from position on. */
    void pasteRegions (juce::int64 position);
    /** Splits the selected region under the play position undoably. */
    void splitRegion();
    /** The first start at or after wanted where length samples overlap no region. */
    juce::int64 firstFreeStart (juce::int64 wanted, juce::int64 length) const;
    /** Selected by its flag or by the dragger. */
    bool isRegionSelected (const Region* region) const;

    /** One insert of the track's chain as an offline bounce drives it. */
    struct ChainSlot
    {
        PluginModule* module = nullptr;
        juce::AudioProcessor* instance = nullptr;
    };

    /** Puts each slot's plug-in into non-real-time mode and sets its module's
        offline-render flag (the live path then leaves the plug-in alone) for
        its own lifetime, restoring both however the bounce scope is left. */
    class ChainGuard
    {
    public:
        explicit ChainGuard (std::vector<ChainSlot> slots);
        ~ChainGuard();

    private:
        std::vector<ChainSlot> slots;
        JUCE_DECLARE_NON_COPYABLE (ChainGuard)
    };

    /** The slots of the track's occupied inserts, in order. */
    std::vector<ChainSlot> getChainSlots() const;

    /** Renders a MIDI region offline through the track's instrument plug-in
        and its inserts, in blocks of renderBlockSize at rate, compensating the
        chain's latency: two channels of exactly the region's length. The
        live instances are used, each module's processing lock held and the
        instances non-realtime for the render. Null when the region is no
        MIDI region, the track has no instrument plug-in, the region is empty
        or too long to hold in memory, or the rate is not positive
        (TrackBounce.cpp). */
    std::unique_ptr<juce::AudioBuffer<float>> bounceRegionToBuffer (Region* region, double rate, int renderBlockSize);

    /** The chain's plug-ins in render order: the instrument, then the inserts. */
    std::vector<ChainSlot> getBounceChain() const;

    /** Samples of a bounce result (per channel) that may be held in memory. */
    static constexpr juce::int64 maxBounceSamples = (juce::int64) 1 << 28;
    Region* getCurrentRegion() const { return getRegionAt (playPosition.load()); }
    const std::vector<std::unique_ptr<Region>>& getRegions() const noexcept { return regions; }

    // Sample access (audio or export thread) -----------------------------------
    /** The regions as playback reads them, valid while the reader lives: what
        the audio and export threads read instead of the regions themselves,
        which the message thread may be editing. Any thread; allocates nothing. */
    PublishedSnapshot<Layout>::Reader readLayout() noexcept { return PublishedSnapshot<Layout>::Reader (layout); }
    float getSample (int channel, juce::int64 samplePos);
    /** Writes one recorded sample of the running take at index (frames since the take began). */
    void setSample (int channel, int index, float value);
    void updateMagnitude (int start, int numSamples, float gainLeft, float gainRight);

    /** The track's audio over [start, start + numFrames) into left and right
        (gain applied, no volume or pan), found once per region instead of per
        sample; returns the peaks of the two channels. Muted: silence. */
    std::pair<float, float> renderBlock (juce::int64 start, int numFrames, float* left, float* right);

    /** Notes sounding now (for tests and the all-notes-off check). */
    int getNumSoundingNotes() const noexcept { return numSoundingNotes; }

    // Recording (message thread) ------------------------------------------------
    /** Starts a take into region (an audio region of this track); the take's
        storage grows ahead of the writer on the message thread. */
    void startRecordingInto (AudioRegion* region);
    /** Ends the take: the recorded frames become the region's audio. */
    void stopRecording();
    /** Keeps the running take's storage ahead of the writer; called by the arrangement's timer. */
    void serviceRecording();
    RecordingTake* getRecordingTake() const noexcept { return take.get(); }

    // Playback step --------------------------------------------------------------
    /** Applies the automation at pos and, for MIDI tracks, hands the listeners
        the events of [pos, pos + numFrames); stores pos. numFrames <= 0 means
        the project's buffer size. Audio, export or message thread. */
    void setSamplePosition (juce::int64 pos, bool playing, int numFrames = 0, MixerPanel* mixerPanel = nullptr,
                            bool anyTrackSoloed = false);
    /** Forgets the span dispatched last, so the next step at any position dispatches (a seek or a new start). */
    void resetDispatch() noexcept { lastDispatchStart.store (-1); }
    void dispatchMidiMessages (const juce::MidiMessage& message);
    void sendAllNotesOff();
    void AddEventListener (EventListener* listener);
    void removeEventListener (EventListener* listener);

    // Bindings (message thread) -----------------------------------------------
    /** Binds the instrument module (not owned; null for none) and publishes it with the layout. */
    void setInstrument (PluginModule* module);

    // Automation targets (message thread) -------------------------------------
    std::vector<std::pair<juce::String, PluginModule*>> getAutomationTargets() const;
    void rebuildAutomationParamIdCache();
    void setAutomationTarget (const juce::String& prefix, const juce::String& paramKey);
    void setBusAutomationTarget (juce::int64 busIndex, BusParam param);
    void setBusAutomationVisible (bool visible);
    /** Publishes the automation model as it now stands (after lanes or points changed). */
    void automationChanged();
    /** The cache as playback writes it (message thread: the arrangement's timer). */
    std::shared_ptr<const ParamCache> getParamCache() const;

    // View ----------------------------------------------------------------------
    void setZoom (float pixelsPerSecond);
    juce::Colour getTrackColour() const;
    void setName (const juce::String& newName);
    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void enablementChanged() override;
    void parentHierarchyChanged() override;

    // Fields ------------------------------------------------------------------
    int gridDivision = 2;   // one beat
    bool snap = true;       // drops snap to the lane's grid
    float zoom = 30.0f;
    juce::String name;
    std::atomic<float> volume { 1.0f };
    float gain = 1.0f;
    std::atomic<float> pan { 0.0f };
    const double sampleRate;
    bool selected = false;
    Region* currentRegion = nullptr;        // message thread: the region last added or found
    juce::AudioFormatManager* formatManager = nullptr;
    double trackLength = 600.0;
    int markerX = 0;
    std::atomic<juce::int64> playPosition { 0 };
    int blockSize = 128;
    std::atomic<int> midiChannel { 1 };
    MultiComponentDragger* dragger = nullptr;
    std::atomic<bool> recording { false };
    Region* recordingRegion = nullptr;
    std::atomic<bool> solo { false };
    std::atomic<bool> mute { false };
    std::atomic<double> magnitudeLeft { 0.0 }, magnitudeRight { 0.0 };
    juce::String interfaceName;
    juce::String pluginName;
    std::atomic<int> type;
    juce::Value nameValue, typeValue, recordingValue, midiChannelValue;
    // The side panel's rows for the four values above: made by the property
    // view each time it shows the track, owned by the property panel.
    juce::TextPropertyComponent* nameRow = nullptr;
    juce::ChoicePropertyComponent* typeRow = nullptr;
    juce::BooleanPropertyComponent* recordingRow = nullptr;
    juce::SliderPropertyComponent* midiChannelRow = nullptr;
    juce::Array<juce::PropertyComponent*> propertyRows;
    // Not owned; message thread, bound through setInstrument. Null once the
    // module is deleted (a removal that left the undo history, a new patch).
    juce::Component::SafePointer<PluginModule> instrument;
    TrackNavigator* navigator = nullptr;
    bool showGrid = true;
    std::atomic<double> tempo { 120.0 };
    std::unique_ptr<AutomationLane> pluginAutomationLane;
    bool pluginAutoVisible = false;
    juce::String automationTargetId, automationTargetPrefix;
    std::unique_ptr<AutomationLane> busAutomationLane;
    bool busAutoVisible = false;
    juce::int64 busAutoBus = -1;
    int busAutoParam = SEND;
    std::array<PluginModule*, 4> inserts {};            // not owned
    wirebank::automation::Model automation;

private:
    struct SendSlot
    {
        std::atomic<juce::int64> busModuleIndex { 0 };
        std::atomic<float> amount { 0.0f };
    };

    void publishLayout();
    /** Publishes the layout again when the enabled state or the instrument differs from what readers see. */
    void publishBindings();
    void deselectAllRegions();
    void takeOut (Region* region);
    Region* addNewRegion (std::unique_ptr<Region> region);
    Region* placeCopy (std::unique_ptr<Region> copy, juce::int64 start);
    void regionChanged (Region& region);
    void applyBusLanes (const AutomationPlayback& playback, juce::int64 pos, MixerPanel* mixerPanel);
    void midiStep (const Layout& layout, juce::int64 pos, bool playing, juce::int64 numFrames, bool anyTrackSoloed);
    void dispatchRange (const PlaybackRegion& region, juce::int64 from, juce::int64 length);
    void noteOffsIfSounding();
    static const PlaybackRegion* findAt (const Layout& layout, juce::int64 pos) noexcept;

    std::vector<std::unique_ptr<Region>> regions;
    std::unique_ptr<juce::ResizableEdgeComponent> heightResizer;
    std::unique_ptr<ResizeConstrainer> resizeConstrainer;
    std::vector<std::unique_ptr<ValueCallback>> valueCallbacks;

    std::array<SendSlot, maxSends> sends;
    std::atomic<int> numSends { 0 };

    std::vector<EventListener*> eventListeners;   // changed under the engine lock

    PublishedSnapshot<Layout> layout;
    PublishedSnapshot<AutomationPlayback> automationPlayback;
    std::shared_ptr<const ParamCache> paramCache;

    std::unique_ptr<RecordingTake> take;

    // Playback state: touched only by the thread running the step.
    std::array<int, 128> soundingNotes {};   // how often each note sounds (note-ons not yet released)
    int numSoundingNotes = 0;
    const Region* currentMidiRegion = nullptr;
    std::atomic<juce::int64> lastDispatchStart { -1 };

    Mixer* mixer = nullptr;
    FastTopic<float>::ScopedSubscription tempoSubscription;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Track)
};
