#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

/** DY-1's preset list: ten factory presets compiled in, followed by the
    user's presets, which are parameter-tree states in XML files of the user
    preset folder. Loading an entry replaces the parameter tree's state.

    Owned by the processor; every call comes from the message thread (the
    processor's constructor and the editor). */
class PresetManager
{
public:
    struct Preset
    {
        juce::String name;
        bool isFactory = false;
        juce::File file;   ///< empty for factory entries
    };

    struct FactoryData
    {
        const char* name;
        float threshold, ratio, attack, release, knee, makeup, mix, scHpf;
        int detector;   ///< 0 Peak, 1 RMS
        bool stereoLink, autoRelease;
    };

    explicit PresetManager (juce::AudioProcessorValueTreeState&);

    /** Factory entries in table order, then the user files (letter case ignored in the order). */
    void buildPresetList();

    /** userApplicationData / "DY-1" / "Presets"; not created here. */
    juce::File getUserPresetDirectory() const;

    /** Chooses the entry at a list index and applies it; out of range changes nothing. */
    void loadPreset (int index);

    juce::ValueTree buildState (float threshold, float ratio, float attack, float release, float knee,
                                float makeup, float mix, float scHpf, int detector, bool stereoLink, bool autoRelease) const;

    static const std::vector<FactoryData>& getFactoryData();

    /** The file a typed name is saved to: always directly inside the user folder
        (path separators in the name become underscores). */
    juce::File getUserPresetFile (const juce::String& typedName) const;

    /** Writes the current parameter state as a user preset, rebuilds the list
        and selects the saved entry. A failed write leaves the selection alone. */
    juce::Result saveUserPreset (const juce::String& typedName);

    /** Deletes the current user preset's file; on success rebuilds the list and
        keeps the index inside it. False for a factory entry or a failed delete. */
    bool deleteCurrentUserPreset();

    bool isCurrentUserPreset() const noexcept;

    juce::AudioProcessorValueTreeState& apvts;
    std::vector<Preset> presets;
    int currentIndex = 0;
    int numFactory = 0;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetManager)
};
