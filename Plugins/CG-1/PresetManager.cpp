/*
 * Stores presets as XML files in one folder and moves settings between them and the parameter
 * tree. Names are turned into files by fileForName(), which loading, saving and deleting share, so
 * they agree on which file a name means. The first use of the list or of a name also fills a
 * folder without presets with the factory set. Saving, loading, deleting and resetting send a
 * change message once they succeed, after the current name is up to date; a failure returns before
 * that and leaves the name alone.
 */
#include "PresetManager.h"

#include "CG1Parameters.h"
#include "PluginState.h"
#include "PresetFiles.h"

namespace CG1
{
    // The values are positional and follow the field order of FactoryPreset: threshold, ceiling,
    // release, knee, input gain, output gain, then look-ahead, auto release and stereo link. A
    // field added or moved there must be moved in each row too.
    const std::array<PresetManager::FactoryPreset, 6> PresetManager::factoryPresetTable { {
        { "Transparent Master", -1.0f, -0.3f, 120.0f, 2.0f, 0.0f, 0.0f, true, true, true },
        { "Loud & Proud",       -6.0f, -0.3f,  60.0f, 4.0f, 3.0f, 0.0f, true, true, true },
        { "Vocal Polish",       -3.0f, -0.5f, 200.0f, 6.0f, 0.0f, 0.0f, true, true, true },
        { "Drum Bus",           -4.0f, -0.2f,  40.0f, 2.0f, 0.0f, 0.0f, true, true, true },
        { "Brickwall",          -2.0f, -0.1f,  20.0f, 0.0f, 0.0f, 0.0f, true, false, true },
        { "Smooth Glue",        -2.0f, -0.4f, 300.0f, 8.0f, 0.0f, 0.0f, true, true, true },
    } };

    namespace
    {
        // Builds the tree in the shape AudioProcessorValueTreeState uses for its own state, a
        // PARAM child with id and value for each parameter, so factory files load the same way as
        // saved ones. Switches become 1 or 0, and bypass is always written as off since the table
        // has no column for it.
        juce::ValueTree stateFor (const PresetManager::FactoryPreset& preset)
        {
            const std::pair<const char*, float> values[] = {
                { ParameterIds::threshold, preset.threshold },
                { ParameterIds::ceiling, preset.ceiling },
                { ParameterIds::release, preset.release },
                { ParameterIds::knee, preset.knee },
                { ParameterIds::inGain, preset.inGain },
                { ParameterIds::outGain, preset.outGain },
                { ParameterIds::lookahead, preset.lookahead ? 1.0f : 0.0f },
                { ParameterIds::autoRelease, preset.autoRelease ? 1.0f : 0.0f },
                { ParameterIds::stereoLink, preset.stereoLink ? 1.0f : 0.0f },
                { ParameterIds::bypass, 0.0f },
            };

            juce::ValueTree state (stateType);
            for (const auto& [id, value] : values)
                state.appendChild (juce::ValueTree ("PARAM", { { "id", id }, { "value", value } }), nullptr);
            return state;
        }

        juce::String extensionWithDot()
        {
            // With the dot, because getFileExtension() returns it too.
            return juce::String (".") + PresetManager::fileExtension;
        }
    }

    PresetManager::PresetManager (juce::AudioProcessorValueTreeState& state)
        : apvts (state)
    {
    }

    void PresetManager::ensureFactoryPresets() const
    {
        // The flag is set before the installation, not after: installFactoryPresets() calls
        // fileForName(), which comes back here and would otherwise recurse without end.
        if (factoryPresetsChecked)
            return;

        // Once per manager, as a fresh installation: a user who deletes every
        // preset later gets the factory set back only with the next instance.
        factoryPresetsChecked = true;
        // Lists the files directly, as getPresetNames() would call this method again. A single
        // preset file of any name is enough to keep the factory set out.
        if (findPresetFiles().isEmpty() && getPresetFolder().createDirectory())
            installFactoryPresets();
    }

    juce::File PresetManager::getPresetFolder()
    {
        return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                   .getChildFile ("CG-1")
                   .getChildFile ("Presets");
    }

    juce::Array<juce::File> PresetManager::findPresetFiles() const
    {
        juce::Array<juce::File> presetFiles;
        const auto folder = getPresetFolder();
        // A missing folder counts as one without presets.
        if (! folder.isDirectory())
            return presetFiles;

        // The extension is matched without regard to letter case, as the
        // preset folder's file system does on the desktop the plug-in came from.
        for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*"))
            if (file.getFileExtension().equalsIgnoreCase (extensionWithDot()))
                presetFiles.add (file);

        return presetFiles;
    }

    juce::StringArray PresetManager::getPresetNames() const
    {
        ensureFactoryPresets();

        juce::StringArray names;
        for (const auto& file : findPresetFiles())
            names.add (file.getFileNameWithoutExtension());

        // Natural order compares numbers by value, so "Mix 2" comes before "Mix 10".
        names.sortNatural();
        return names;
    }

    juce::File PresetManager::fileForName (const juce::String& name) const
    {
        if (name.isEmpty())
            return {};

        ensureFactoryPresets();

        // A plain file name, so the file is always a direct child of the folder.
        const auto file = PresetFiles::fileInFolder (getPresetFolder(), name, extensionWithDot());

        // An exact match wins; only without one is a file taken whose name differs in letter case.
        // If there is none either, the path returned does not exist yet, which is what a new
        // preset needs.
        if (! file.exists())
            for (const auto& existing : findPresetFiles())
                if (existing.getFileName().equalsIgnoreCase (file.getFileName()))
                    return existing;

        return file;
    }

    juce::Result PresetManager::savePreset (const juce::String& name)
    {
        const auto trimmed = name.trim();
        // Looked up before writing, so it may be an older file in other letter case, while target
        // below carries the case as typed.
        const auto file = fileForName (trimmed);
        if (file == juce::File())
            return juce::Result::fail ("The preset has no name.");

        // copyState() first brings the latest parameter values into the tree, then returns a copy
        // that later changes do not touch.
        const auto state = apvts.copyState();
        if (! state.isValid())
            return juce::Result::fail ("The settings could not be read.");

        const auto xml = state.createXml();
        if (xml == nullptr)
            return juce::Result::fail ("The settings could not be read.");

        if (! getPresetFolder().createDirectory())
            return juce::Result::fail ("The preset folder " + getPresetFolder().getFullPathName() + " could not be created.");

        // The preset is written under the name as typed; a file whose name
        // differed only in letter case was the same preset and goes.
        const auto target = PresetFiles::fileInFolder (getPresetFolder(), trimmed, extensionWithDot());
        if (target.isDirectory())
            return juce::Result::fail (target.getFullPathName() + " is a folder.");

        // Written before the old file is removed, so a failed write does not cost the user the
        // earlier preset.
        if (const auto written = PresetFiles::writeXml (*xml, target); written.failed())
            return written;

        // With "drum bus" on disk and "Drum Bus" saved, file is the old one and is deleted. Where
        // the file system ignores case, exists() has already matched the typed path, so file
        // equals target and the new preset is not deleted.
        if (file != target && file.existsAsFile())
            file.deleteFile();

        // Taken from the file and not from the typed text, so it matches the entry that
        // getPresetNames() lists.
        currentPresetName = target.getFileNameWithoutExtension();
        sendChangeMessage();
        return juce::Result::ok();
    }

    bool PresetManager::loadPreset (const juce::String& name)
    {
        const auto file = fileForName (name);
        if (! file.existsAsFile())
            return false;

        const auto state = PluginState::readFile (file, apvts.processor);
        // Checked before replaceState(), so a rejected file leaves the parameters and the current
        // name unchanged.
        if (! state.isValid() || ! state.getType().toString().equalsIgnoreCase (stateType))
            return false;

        apvts.replaceState (state);
        currentPresetName = name;
        sendChangeMessage();
        return true;
    }

    bool PresetManager::deletePreset (const juce::String& name)
    {
        const auto file = fileForName (name);
        // The existence check is needed because deleteFile() also reports success for a file that
        // was not there.
        if (! file.existsAsFile() || ! file.deleteFile())
            return false;

        // Deleting the current preset leaves the settings as they are; only the name is cleared,
        // so the next save asks for one.
        if (currentPresetName == name)
            currentPresetName = {};

        sendChangeMessage();
        return true;
    }

    void PresetManager::resetToDefaults()
    {
        for (auto* parameter : apvts.processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
                ranged->setValueNotifyingHost (ranged->getDefaultValue());

        // Only a label: no file of this name is read, and none has to exist.
        currentPresetName = initPresetName;
        sendChangeMessage();
    }

    void PresetManager::installFactoryPresets() const
    {
        // Going through fileForName() reuses a file whose name differs only in letter case instead
        // of adding a second one.
        for (const auto& preset : factoryPresetTable)
            if (const auto xml = stateFor (preset).createXml())
                (void) PresetFiles::writeXml (*xml, fileForName (preset.name));   // a failed write is skipped: the list shows what is there
    }
}
