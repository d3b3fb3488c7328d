#pragma once

#include "ArpEngine.h"
#include "MessageThreadNotifier.h"
#include "PatternManager.h"

#include <juce_data_structures/juce_data_structures.h>

#include <functional>
#include <vector>

namespace RIF1
{
    /** RIF-1's presets: "Init", eight factory records and the user's preset
        files (~/.config/RIF-1/Presets), the conversion between the engine and
        the "RIF1Preset" tree (settings plus a copy of the step pattern), and
        loading by name or list index. A preset's pattern goes through the
        pattern library, whose file of that name wins over the copy.

        Message thread and the host's state calls; every operation holds the
        pattern library's lock. Callbacks that move components always run on
        the message thread. Construction only reads. */
    class PresetManager
    {
    public:
        struct FactoryPreset
        {
            juce::String name;
            int rate;
            int octaves;
            int direction;
            int numSteps;
            float gate;
            float swing;
            bool hold;
            const char* on;
            const char* ratchets;
        };

        PresetManager (ArpEngine& engine, PatternManager& patternManager);

        std::function<void()> onListChanged;
        std::function<void()> onPresetLoaded;
        std::function<void()> onStateApplied;

        ArpEngine& engine;
        PatternManager& patternManager;
        juce::StringArray userPresets;
        juce::String currentPreset { "Init" };

        static constexpr const char* fileExtension = ".rif1preset";
        static constexpr const char* treeType = "RIF1Preset";

        static const std::vector<FactoryPreset>& factoryPresets();
        juce::StringArray getFactoryPresetNames() const;
        bool isFactoryPreset (const juce::String& name) const;

        /** userApplicationData/RIF-1/Presets, created when missing. */
        juce::File getUserPresetDirectory() const;
        /** The folder's child for the name as a plain file name (never outside the folder). */
        juce::File fileForPresetName (const juce::String& name) const;
        void rescanUserPresets();

        juce::ValueTree captureState() const;
        void applyState (const juce::ValueTree& tree);
        void resetToInit();
        void loadPreset (const juce::String& name);
        int getCurrentIndex() const;
        void loadPresetByIndex (int index);
        /** "Init", the factory names, then the user presets. */
        juce::StringArray getAllPresetNames() const;

        /** Saves the current state as a user preset under the trimmed name (as
            a plain file name). Refuses empty and factory names (false). */
        bool saveUserPreset (const juce::String& name);
        /** Deletes a user preset's file; the name in use falls back to "Init"
            when it was the deleted one (the engine keeps its settings). */
        bool deleteUserPreset (const juce::String& name);

        /** The pattern tree a factory record describes. */
        static juce::ValueTree patternOf (const FactoryPreset& preset);

        /** Runs a callback (onPresetLoaded, onStateApplied, onListChanged) on the message thread. */
        void notify (std::function<void()> PresetManager::* callback) { notifier.notify (*this, callback); }

    private:
        juce::File presetFolder() const;
        void writeInitSettings();

        MessageThreadNotifier notifier;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetManager)
    };
}
