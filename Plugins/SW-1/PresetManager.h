#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

/** SW-1's preset store: ten factory presets built in memory and the user's
    "*.swpreset" files, shown as one list (factory first, then the user
    files in name order, letter case ignored). The editor owns it and builds
    it each time it opens; message thread only. */
class PresetManager
{
public:
    struct FactoryPreset
    {
        juce::String name;
        std::unique_ptr<juce::XmlElement> xml;   ///< the whole parameter tree
    };

    struct Listener
    {
        virtual ~Listener() = default;
        virtual void presetListChanged() = 0;
        virtual void currentPresetChanged (const juce::String& name) = 0;
    };

    explicit PresetManager (juce::AudioProcessorValueTreeState&);
    ~PresetManager();

    static std::unique_ptr<juce::XmlElement> makePreset (float cutoff, float resonance, float drive, int filterType, int slope,
                                                         float lfoRate, float lfoDepth, int lfoShape, float envAmount,
                                                         float envAttack, float envRelease, float mix, float output);

    /** Replaces the tree's state with a tree of its own type (letter case
        ignored); anything else changes nothing and gives false. */
    static bool applyStateXml (juce::AudioProcessorValueTreeState&, const juce::XmlElement&);

    /** userApplicationData / "SW-1" / "Presets"; not created here. */
    juce::File getUserDir() const;
    void rebuildList();
    juce::StringArray getAllPresetNames() const;

    /** Makes the preset at a combined index current; unreadable or foreign
        files and indices outside the list change nothing. */
    void loadByIndex (int index);
    bool applyXml (const juce::XmlElement*);

    /** Writes the parameters as a user preset; the written file, or none. */
    juce::File saveAs (const juce::String& name, bool overwrite);

    /** Deletes that user preset file, when it is still in the list; on
        success rescans, clears the current preset when it was that one, and
        tells the listeners. */
    bool deleteUserPreset (const juce::File&);

    void notifyList();
    void notifyCurrent();
    void addListener (Listener* listener) { listeners.add (listener); }
    void removeListener (Listener* listener) { listeners.remove (listener); }

    int getNumFactoryPresets() const noexcept { return (int) factoryPresets.size(); }
    const juce::Array<juce::File>& getUserFiles() const noexcept { return userFiles; }
    int getCurrentIndex() const noexcept { return currentIndex; }
    const juce::String& getCurrentName() const noexcept { return currentName; }
    bool isCurrentFactory() const noexcept { return currentIsFactory; }

private:
    juce::AudioProcessorValueTreeState& valueTreeState;
    std::vector<FactoryPreset> factoryPresets;
    juce::Array<juce::File> userFiles;
    juce::ListenerList<Listener> listeners;
    int currentIndex = -1;
    juce::String currentName;
    bool currentIsFactory = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetManager)
};
