#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_data_structures/juce_data_structures.h>

#include <array>
#include <memory>

class MasterChannelPanel;
class Module;
class Pin;
class PluginModule;

/** The four effect inserts of one channel strip and the chain they form.

    Master and bus strips own their inserts and run them outside the patch
    (processMasterFX); output and aux strips put theirs into the patch, in
    series between the output module and what fed it; input strips take none.
    The chain also writes and reads its saved form ("MasterFXChain" with one
    "Slot" per occupied slot).

    Threads: processMasterFX runs on the audio or export thread while the
    engine lock is held there. Everything else runs on the message thread and
    changes the slots, the graph and deletes modules only under the engine
    lock; a plug-in is loaded before the lock is taken. */
class StripInsertChain
{
public:
    static constexpr int numSlots = 4;

    explicit StripInsertChain (MasterChannelPanel& owner);
    /** Deletes the inserts the strip owns (master and bus strips). */
    ~StripInsertChain();

    /** Makes a plug-in module for pluginName and puts it into slot; a module
        the slot held is removed first. */
    void insertFX (int slot, const juce::String& pluginName);
    void removeFX (int slot);
    void rewireChain();

    /** Audio or export thread: runs the occupied slots in order, in place. */
    void processMasterFX (juce::AudioBuffer<float>& buffer, long long samplePosition, bool playing, bool recording);

    juce::ValueTree getFXChainState() const;
    void applyFXChainState (const juce::ValueTree& chain);
    void reconstructFXChainFromGraph();

    /** Hands the slots to the bound track as its automation targets. */
    void publishTargets();

    /** Takes modules of the patch into the slots as they stand, without
        touching a cable (a saved patch already runs through them), then
        publishes them to the track and shows their edit buttons. Refused
        (false) on a master or bus strip, whose inserts live outside the
        patch. */
    bool adoptSlots (const std::array<PluginModule*, numSlots>& modules);

    /** Records what feeds the chain's first insert on each side. */
    void setSource (Module* left, Pin* leftPin, Module* right, Pin* rightPin);

    PluginModule* getSlot (int slot) const noexcept;
    bool isEmpty() const noexcept;
    /** Whether the inserts live outside the patch (master and bus strips). */
    bool ownsInserts() const noexcept;

    std::array<PluginModule*, numSlots> slots {};
    std::array<bool, numSlots> ownedSlots {};  // made outside the patch: this chain deletes them
    Module* sourceLeft = nullptr;
    Module* sourceRight = nullptr;
    Pin* sourceLeftPin = nullptr;
    Pin* sourceRightPin = nullptr;

private:
    Module* boundOutput() const;
    Module* rootModule() const;
    std::unique_ptr<PluginModule> makeInsert (const juce::String& pluginName) const;
    void takeOutOfPatch (PluginModule& insert);
    void forgetSource() noexcept;
    void deleteOwnedInserts();
    void finishChange();

    MasterChannelPanel& strip;

    JUCE_DECLARE_NON_COPYABLE (StripInsertChain)
};
