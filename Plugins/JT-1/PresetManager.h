#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <vector>

/** JT-1's presets: twelve factory presets, then the user's ".preset" files
    (whole JT-1 parameter trees) from ~/Documents/JT-1/Presets in path
    order, letter case ignored. The processor owns it; the editor's preset
    bar drives it on the message thread. No lock. */
class PresetManager
{
public:
    struct Preset
    {
        enum Kind : juce::int32 { Factory = 0, User = 1 };

        juce::String name;
        Kind kind = User;
        juce::File file;
        std::unique_ptr<juce::XmlElement> xml;
    };

    PresetManager (juce::AudioProcessorValueTreeState&, juce::File userPresetFolder);

    std::function<void()> onListChanged;
    std::function<void()> onCurrentChanged;

    juce::AudioProcessorValueTreeState& apvts;
    const juce::File userFolder;
    std::vector<std::unique_ptr<Preset>> presets;
    int currentIndex = 0;

    void buildFactoryPresets();
    void addFactory (const juce::String& name, std::initializer_list<std::pair<juce::String, float>> values);

    /** Keeps the factory entries and lists the user files again (files that
        are not JT-1 presets are left out); the folder is not created. */
    void rescan();
    void loadPreset (int index);

    /** Writes the parameters as a user preset under the cleaned name, then
        rescans and makes it current. The failure says why. */
    juce::Result saveUserPreset (const juce::String& typedName);
    /** Deletes the user preset of that file, when it is still listed; then
        rescans and keeps the current position in range. */
    juce::Result deleteUserPreset (const juce::File&);

    /** Replaces the tree's state with a JT-1 tree; any other root changes nothing. */
    static bool applyStateXml (juce::AudioProcessorValueTreeState&, const juce::XmlElement&);

private:
    void notifyCurrent() { if (onCurrentChanged) onCurrentChanged(); }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetManager)
};
