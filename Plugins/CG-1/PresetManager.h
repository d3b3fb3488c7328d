#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

namespace CG1
{
    /** CG-1's preset store: one XML file per preset in the user's preset folder
        (the six factory presets are ordinary files written into an empty
        folder), loading and saving through the parameter tree, and the name of
        the current preset. Owned by the processor. Runs on the message thread,
        except the constructor, which runs wherever the host builds the plug-in;
        change messages reach listeners asynchronously on the message thread. */
    class PresetManager : public juce::ChangeBroadcaster
    {
    public:
        struct FactoryPreset
        {
            const char* name;
            float threshold, ceiling, release, knee, inGain, outGain;
            bool lookahead, autoRelease, stereoLink;
        };

        static const std::array<FactoryPreset, 6> factoryPresetTable;

        static constexpr const char* fileExtension = "cgpreset";
        static constexpr const char* initPresetName = "Init";

        /** Touches no file: the folder and the factory presets are made the
            first time the presets are used (the list, a name's file). */
        explicit PresetManager (juce::AudioProcessorValueTreeState& state);

        /** The user's preset folder (~/.config/CG-1/Presets on Linux). */
        static juce::File getPresetFolder();

        /** Every preset file's name, in natural order ignoring letter case. The
            first call of a manager writes the factory presets into a folder
            without presets (creating it). */
        juce::StringArray getPresetNames() const;

        /** The file that holds the preset of that name: always directly in the
            preset folder, whatever the name holds. An existing file whose name
            differs only in letter case is that preset's file. Names that give
            no file name (empty) give an invalid file. */
        juce::File fileForName (const juce::String& name) const;

        /** Writes the current parameters as a preset (the name is trimmed).
            On success the preset becomes the current one. */
        juce::Result savePreset (const juce::String& name);

        /** Applies a preset file; false (and nothing changed) when it is
            missing, not XML, or the state of another plug-in. */
        bool loadPreset (const juce::String& name);

        /** Deletes a preset's file; true when a file was deleted. */
        bool deletePreset (const juce::String& name);

        /** Sets every parameter to its default; the current name becomes "Init". */
        void resetToDefaults();

        const juce::String& getCurrentPresetName() const noexcept { return currentPresetName; }

        void installFactoryPresets() const;

    private:
        juce::Array<juce::File> findPresetFiles() const;
        void ensureFactoryPresets() const;

        juce::AudioProcessorValueTreeState& apvts;
        juce::String currentPresetName;
        mutable bool factoryPresetsChecked = false;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetManager)
    };
}
