#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

/** EK-1's presets: one "<name>.ek1preset" file per preset in the user's
    folder (~/.config/EK-1/Presets), factory and user presets alike. The eight
    factory files are written when missing, the first time the list is needed.
    Knows the current preset, notices when the parameters no longer match it
    (the modified flag) and tells its listeners.

    Message thread, except restoreState, which the host may call from another
    thread; listeners are always called on the message thread. */
class PresetManager : private juce::ValueTree::Listener,
                      private juce::AsyncUpdater
{
public:
    struct Listener
    {
        virtual ~Listener() = default;
        /** The list of names changed (after every scan). */
        virtual void presetListChanged() {}
        /** The current name or the modified flag changed. */
        virtual void currentPresetChanged (const juce::String& name) { juce::ignoreUnused (name); }
    };

    static constexpr const char* fileExtension = ".ek1preset";
    static constexpr const char* initPresetName = "Init";

    /** Writes nothing: the folder is touched only when the list is needed. */
    explicit PresetManager (juce::AudioProcessorValueTreeState& apvts);
    ~PresetManager() override;

    /** ~/.config/EK-1/Presets, created when missing. */
    static juce::File getPresetsDirectory();

    /** The first call writes the missing factory files; every call rescans. */
    void ensurePresetList();

    /** Writes every factory preset whose file does not exist; an existing file
        (perhaps the user's own version) is never touched. */
    void ensureFactoryPresetsExist();

    /** Rebuilds the name list from the folder (natural order, ignoring case)
        and sends presetListChanged. */
    void rescanPresets();

    /** Writes the live parameters under the cleaned-up name; on success that
        name becomes current and unmodified. False when nothing was written. */
    bool savePreset (const juce::String& name);

    /** Applies "<name>.ek1preset"; a missing, unreadable or foreign file
        (another root than "EK1") changes nothing and gives false. */
    bool loadPreset (const juce::String& name);

    /** Deletes the preset's file. When it was the current preset the current
        name becomes "Init", marked modified. Rescans after a deletion. */
    bool deletePreset (const juce::String& name);

    /** The preset row's actions. Previous and next wrap around; a current name
        missing from the list counts as the first. False when nothing loaded. */
    bool loadPrevious();
    bool loadNext();
    /** Item ids count from 1 in list order. */
    bool loadByItemId (int itemId);
    /** Overwrites the current preset's file; false (nothing written) when the
        current name is empty or "Init", which asks for a new name instead. */
    bool saveCurrent();

    /** The host restored a state: replaces the parameters without marking them
        modified and makes the stored name current. Any thread. */
    void restoreState (const juce::ValueTree& parameters, const juce::String& presetName);

    const juce::StringArray& getPresetNames() const noexcept { return presetNames; }
    juce::String getCurrentPresetName() const;
    bool isModified() const noexcept { return modified.load(); }

    void addListener (Listener* listener) { listeners.add (listener); }
    void removeListener (Listener* listener) { listeners.remove (listener); }

    /** The eight factory presets: name and the parameters' values in their own units. */
    struct FactoryPreset
    {
        const char* name;
        std::map<juce::String, float> values;
    };
    static const std::vector<FactoryPreset>& factoryPresets();

private:
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void handleAsyncUpdate() override;

    void setCurrent (const juce::String& name, bool isModified);
    void notifyCurrentPresetChanged();
    bool replaceParameters (const juce::ValueTree& state);
    juce::File fileFor (const juce::String& name) const;

    juce::AudioProcessorValueTreeState& apvts;
    juce::StringArray presetNames;
    juce::String currentPresetName { initPresetName };
    mutable juce::CriticalSection currentNameLock;
    std::atomic<bool> modified { false };
    std::atomic<bool> loadingPreset { false };
    bool factoryPresetsChecked = false;
    juce::ListenerList<Listener> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetManager)
};
