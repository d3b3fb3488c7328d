#pragma once

#include "PQ1SamplerEngine.h"
#include "PQ1Sequencer.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <functional>

namespace PQ1
{
    /** PQ-1's kits: the factory kit "Init" (built in code) and user kit files
        ("<name>.pq1preset" in ~/.config/PQ-1/Presets), the current kit's
        name, and the kit tree: captureState writes it, applyState reads it
        leniently, loading the pads' samples on the calling thread.

        Message thread, except captureState, applyState and the name, which
        the host's state calls use on their own thread. The callbacks always
        arrive on the message thread. */
    class PresetManager
    {
    public:
        PresetManager (SamplerEngine&, SequencerState&);
        ~PresetManager();

        std::function<void()> onPresetListChanged, onCurrentPresetChanged, onKitChanged;

        SamplerEngine& engine;
        SequencerState& sequencer;
        juce::StringArray userPresetNames;

        static juce::StringArray getFactoryPresetNames() { return { "Init" }; }
        /** "Init" only, compared exactly. */
        bool isFactoryPreset (const juce::String& name) const { return name == "Init"; }
        /** "Init" followed by the user kits. */
        juce::StringArray getAllPresetNames() const;

        /** ~/.config/PQ-1/Presets; not created here (only a save creates it). */
        juce::File getUserPresetDirectory() const;
        /** The kit file of a name made a plain file name (separators become "_"). */
        juce::File fileForPresetName (const juce::String& name) const;

        void rescanUserPresets();
        int getCurrentIndex() const;
        void loadPresetByIndex (int index);
        /** "Init" resets; otherwise reads the user file. A missing, unreadable or
            foreign file changes nothing, the current name included. */
        void loadPreset (const juce::String& name);
        void resetToInit();

        /** Writes the kit to the user file of the name, creating the folder;
            only a successful write makes the name current and rescans. */
        juce::Result saveUserKit (const juce::String& name);
        /** Deletes a user kit file; the current name falls back to "Init" when it was the deleted one. */
        bool deleteUserKit (const juce::String& name);

        juce::String getCurrentPresetName() const;
        void setCurrentPresetName (const juce::String&);

        juce::ValueTree captureState() const;
        /** Applies a PQ1Kit tree; returns false (and changes nothing) for any other tree. */
        bool applyState (const juce::ValueTree& kit);
        void applySequencer (const juce::ValueTree& sequencerNode);

        /** Calls the callback now on the message thread, or posts it there. */
        void notify (std::function<void()> PresetManager::* callback);

    private:
        mutable juce::CriticalSection nameLock;
        juce::String currentPresetName { "Init" };

        JUCE_DECLARE_WEAK_REFERENCEABLE (PresetManager)
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetManager)
    };
}
