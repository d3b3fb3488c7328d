#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <map>

/** The preset store of plug-ins that show the kit's PresetBar: factory
    presets registered in code (each sets every parameter) and user presets
    that are whole parameter-tree states in files of the plug-in's user preset
    folder, named after the preset.

    Per plug-in: the folder name and file extension (Format), and the
    factory presets, which the processor constructor registers with
    addFactoryPreset (the first named "Init"), then calls rescanUserPresets()
    and sets the current name to "Init".

    Message thread, except restoreFromHostState(), which the host may call on
    any thread; the current name is guarded so both sides may read it. */
class PresetManager
{
public:
    struct FactoryPreset
    {
        juce::String name;
        std::map<juce::String, float> values;   ///< parameter ID -> value in the parameter's own units
    };

    struct Format
    {
        juce::String folderName;      ///< e.g. "QZ-1"
        juce::String fileExtension;   ///< e.g. ".qz1preset"
    };

    PresetManager (juce::AudioProcessorValueTreeState&, Format);
    ~PresetManager();

    /** Called after a user preset was saved or deleted. */
    std::function<void()> onPresetListChanged;
    /** Called after a preset was loaded, a user preset deleted or the host state restored;
        always on the message thread. */
    std::function<void()> onCurrentPresetChanged;

    juce::AudioProcessorValueTreeState& apvts;
    juce::Array<FactoryPreset> factoryPresets;
    juce::StringArray userPresetNames;   ///< file names without extension, natural order

    /** userApplicationData / folder name / "Presets"; not created here (a save creates it). */
    juce::File getUserPresetDirectory() const;

    /** The user preset file of a name, or none when the name is not a plain
        file name (it would name a file outside the folder). */
    juce::File getUserPresetFile (const juce::String& name) const;

    void addFactoryPreset (FactoryPreset);
    void rescanUserPresets();

    /** Factory preset of that name first, else the user file; anything else changes nothing. */
    void loadPreset (const juce::String& name);
    void loadPresetByIndex (int combinedIndex);

    /** Index of the current name in the combined list (factory, then user), or -1. */
    int getCurrentIndex() const;
    juce::StringArray getCombinedNames() const;
    bool isFactoryPresetName (const juce::String& name) const;

    juce::String getCurrentPresetName() const;
    void setCurrentPresetName (const juce::String& name);

    /** Writes the whole parameter-tree state to the user file of that name,
        creating the user folder first; the caller rescans and selects. */
    juce::Result writeUserPreset (const juce::String& name) const;
    /** Deletes the user file of that name; false when there was none or it stayed. */
    bool deleteUserPresetFile (const juce::String& name) const;

    /** The processor's host state: the parameter tree with "currentPreset". */
    juce::ValueTree createHostState() const;
    /** Restores a host state; a tree of another type is refused (false). Any thread. */
    bool restoreFromHostState (const juce::ValueTree& state);

    /** Calls onCurrentPresetChanged on the message thread (now, or posted there). */
    void notifyCurrentPresetChanged();

    const Format format;

private:
    bool isOwnStateType (const juce::ValueTree& tree) const;

    mutable juce::CriticalSection currentNameLock;
    juce::String currentPresetName;

    JUCE_DECLARE_WEAK_REFERENCEABLE (PresetManager)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetManager)
};
