#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <map>
#include <vector>

/** The preset store of plug-ins that keep each user preset as one small XML
    file (one attribute per parameter): factory presets built in code by the
    plug-in, user presets read from the plug-in's user preset folder, and the
    current preset's name. Listeners (the editor) hear of list and selection
    changes through the change broadcaster.

    Per plug-in: the folder name and root tag (Format) and the body of
    buildFactoryPresets(), which the plug-in defines in its own source.
    Message thread (and the processor's constructor); no lock. */
class PresetManager : public juce::ChangeBroadcaster
{
public:
    struct Preset
    {
        juce::String name;
        bool isFactory = false;
        std::map<juce::String, double> values;   ///< parameter ID -> value in the parameter's own units, as read
        juce::String irName;                     ///< the impulse response it selects; empty keeps the current one
    };

    struct Format
    {
        juce::String folderName;   ///< e.g. "NB-1"
        juce::String rootTag;      ///< e.g. "NB1Preset"
        bool withIRName = false;   ///< presets also name an impulse response, attribute "ir" (HOL-1)
    };

    PresetManager (juce::AudioProcessorValueTreeState&, Format);
    ~PresetManager() override;

    /** userApplicationData / folder name / "Presets"; not created here (a save creates it). */
    juce::File getUserPresetsFolder() const;

    /** Rebuilds userPresets from the folder's *.xml files; always ends with a change message. */
    void rescanUserPresets();

    /** Writes the preset's values into the parameters, one gesture each, in ID order. */
    void applyPreset (const Preset&);

    /** Letters and digits of any script, space, hyphen and underscore stay;
        every other code point becomes an underscore; then trimmed. */
    static juce::String sanitizeFilename (const juce::String& name);

    /** Fills factoryPresets in table order; defined by each plug-in. */
    void buildFactoryPresets();

    //==============================================================================
    // The selection rule every caller follows.

    /** Applies the preset at a combined index (factory first), names it current and broadcasts. */
    void selectPresetAt (int combinedIndex);
    /** Looks the name up (factory first, exact); empty or current names select nothing. */
    bool selectPresetByName (const juce::String& name);
    void selectNextPreset();
    void selectPreviousPreset();
    /** The current position in the combined list, or -1 when the name is in neither list. */
    int getCurrentCombinedIndex() const;

    /** userPresetsFolder / (sanitizeFilename (name) + ".xml") */
    juce::File getUserPresetFile (const juce::String& displayName) const;

    /** Writes the current parameters as a user preset; on success rescans and
        makes it the current preset. A failed write changes nothing. */
    juce::Result saveUserPreset (const juce::String& displayName);

    /** Deletes the user preset file of that name; on success rescans. */
    bool deleteUserPreset (const juce::String& displayName);

    /** With Format::withIRName: told a preset's IR name before its values are
        applied, and asked for the IR name a saved preset keeps. */
    std::function<void (const juce::String&)> onIRSelected;
    std::function<juce::String()> getSelectedIRName;

    juce::AudioProcessorValueTreeState& apvts;
    std::vector<Preset> factoryPresets;
    std::vector<Preset> userPresets;
    juce::String currentPresetName;
    bool currentIsFactory = true;

    const Format format;

private:
    int getCombinedSize() const noexcept { return (int) (factoryPresets.size() + userPresets.size()); }
    void selectPreset (const Preset&);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetManager)
};
