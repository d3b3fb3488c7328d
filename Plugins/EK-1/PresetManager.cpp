/*
 * Keeps presets as XML files in one folder and moves them into and out of the parameter tree.
 * Loading and host restores both go through replaceParameters, which checks the root type and
 * swaps the tree while change tracking is suspended. After a successful swap the current name and
 * the modified flag are set together, and then the listeners are told. Later property changes in
 * the tree set the modified flag. The name list mirrors the folder as of the last scan, so
 * stepping and item ids depend on ensurePresetList or rescanPresets having run.
 */
#include "PresetManager.h"

#include "MessageThreadHold.h"
#include "PluginState.h"
#include "PresetFiles.h"

namespace
{
    constexpr const char* stateType = "EK1";

    // Turns one table row into parameter values by id. Switches become 0 or 1 and the division
    // indices become floats, because a preset file holds plain numbers; both gains are fixed at 0.
    PresetManager::FactoryPreset factory (const char* name, float timeL, float timeR, bool link, bool sync,
                                          int divisionL, int divisionR, float feedback, float crossfeed,
                                          float highCut, float lowCut, float modRate, float modDepth,
                                          float drive, float width, float ducking, float mix)
    {
        return { name,
                 { { "timeL", timeL }, { "timeR", timeR }, { "linkTimes", link ? 1.0f : 0.0f },
                   { "sync", sync ? 1.0f : 0.0f }, { "divisionL", (float) divisionL }, { "divisionR", (float) divisionR },
                   { "feedback", feedback }, { "crossfeed", crossfeed }, { "highCut", highCut }, { "lowCut", lowCut },
                   { "modRate", modRate }, { "modDepth", modDepth }, { "drive", drive }, { "width", width },
                   { "ducking", ducking }, { "mix", mix }, { "inGain", 0.0f }, { "outGain", 0.0f } } };
    }
}

const std::vector<PresetManager::FactoryPreset>& PresetManager::factoryPresets()
{
    // Built once, on the first call, and returned by reference afterwards. The order here does not
    // reach the name list, which rescanPresets sorts.
    static const std::vector<FactoryPreset> presets {
        factory ("Init", 350, 525, false, false, 6, 6, 0.4f, 0, 10000, 80, 0.3f, 0.1f, 0.1f, 1, 0, 0.35f),
        factory ("Velvet Quarter", 375, 375, true, false, 8, 8, 0.55f, 0, 6500, 140, 0.45f, 0.18f, 0.22f, 1.1f, 0.1f, 0.4f),
        factory ("Pingpong Dream", 250, 375, false, false, 6, 8, 0.5f, 1, 8000, 120, 0.2f, 0.08f, 0.1f, 1.4f, 0.05f, 0.45f),
        factory ("Tape Saturated", 420, 640, false, false, 8, 10, 0.62f, 0.3f, 4500, 180, 0.55f, 0.3f, 0.55f, 1.2f, 0.15f, 0.45f),
        factory ("Ambient Hall", 780, 1100, false, false, 10, 11, 0.72f, 0.5f, 5500, 200, 0.18f, 0.45f, 0.12f, 1.5f, 0.25f, 0.55f),
        factory ("Slap-Back", 95, 115, false, false, 2, 2, 0.05f, 0, 7000, 100, 0.1f, 0.04f, 0.18f, 1, 0, 0.3f),
        factory ("Dotted Eighths", 375, 375, false, true, 6, 8, 0.48f, 0.3f, 9000, 110, 0.3f, 0.1f, 0.1f, 1.2f, 0.1f, 0.4f),
        factory ("Cosmic Drift", 550, 730, false, false, 8, 9, 0.78f, 0.65f, 4000, 250, 0.8f, 0.55f, 0.4f, 1.6f, 0.2f, 0.6f),
    };
    return presets;
}

PresetManager::PresetManager (juce::AudioProcessorValueTreeState& state)
    : apvts (state)
{
    // The listener belongs to this ValueTree object, so it stays attached when replaceState points
    // the object at another tree.
    apvts.state.addListener (this);
}

PresetManager::~PresetManager()
{
    // A host may destroy the plug-in on its own thread while the message
    // thread delivers the async update to the listeners.
    const MessageThreadHold hold;
    cancelPendingUpdate();
    apvts.state.removeListener (this);
}

juce::File PresetManager::getPresetsDirectory()
{
    return PresetFiles::userPresetFolder ("EK-1");
}

juce::File PresetManager::fileFor (const juce::String& name) const
{
    return PresetFiles::fileInFolder (getPresetsDirectory(), name, fileExtension);
}

void PresetManager::ensurePresetList()
{
    // The factory files are checked once per manager, so one that the user deletes does not come
    // back at the next call, only with a new manager.
    if (! factoryPresetsChecked)
    {
        ensureFactoryPresetsExist();
        factoryPresetsChecked = true;
    }
    rescanPresets();
}

void PresetManager::ensureFactoryPresetsExist()
{
    const auto folder = getPresetsDirectory();
    for (const auto& preset : factoryPresets())
    {
        const auto file = folder.getChildFile (juce::String (preset.name) + fileExtension);
        if (file.existsAsFile())
            continue;

        // Mirrors the layout in which the parameter state keeps its values: a root with one PARAM
        // child per parameter, such as id "timeL" with value 350 for "Init".
        juce::ValueTree tree (stateType);
        for (const auto& [parameterId, value] : preset.values)
        {
            juce::ValueTree parameter ("PARAM");
            parameter.setProperty ("id", parameterId, nullptr);
            parameter.setProperty ("value", (double) value, nullptr);
            tree.appendChild (parameter, nullptr);
        }
        if (const auto xml = tree.createXml())
            PresetFiles::writeXml (*xml, file);
    }
}

void PresetManager::rescanPresets()
{
    presetNames.clear();
    // Takes all files and filters by extension afterwards, since a wildcard may be case-sensitive
    // on some file systems.
    for (const auto& file : getPresetsDirectory().findChildFiles (juce::File::findFiles, false, "*"))
        if (file.hasFileExtension (fileExtension))   // ignores letter case
            presetNames.add (file.getFileNameWithoutExtension());
    // Natural order puts "Echo 2" before "Echo 10". Item ids follow this order, so they can shift
    // with every scan.
    presetNames.sortNatural();

    listeners.call ([] (Listener& listener) { listener.presetListChanged(); });
}

bool PresetManager::savePreset (const juce::String& name)
{
    // Characters that a file name cannot hold are removed first, then outer spaces; a name with
    // nothing left is refused before anything is written.
    const auto cleanName = juce::File::createLegalFileName (name).trim();
    if (cleanName.isEmpty())
        return false;

    // Copying the state can first flush pending parameter values into the tree and so set the
    // modified flag; setCurrent below clears it again once the file is written.
    const auto state = apvts.copyState();
    if (! state.isValid())
        return false;
    const auto xml = state.createXml();
    if (xml == nullptr || PresetFiles::writeXml (*xml, fileFor (cleanName)).failed())
        return false;

    // The name is set before the rescan, so a listener that rebuilds its list in presetListChanged
    // already finds the new current name.
    setCurrent (cleanName, false);
    rescanPresets();
    notifyCurrentPresetChanged();
    return true;
}

bool PresetManager::replaceParameters (const juce::ValueTree& loaded)
{
    // Rejecting a foreign tree before touching anything leaves the live parameters as they were.
    if (! loaded.isValid() || ! loaded.getType().toString().equalsIgnoreCase (stateType))
        return false;

    // Kept under the tree's own type, whatever letter case the file used.
    juce::ValueTree state (apvts.state.getType());
    state.copyPropertiesAndChildrenFrom (loaded, nullptr);

    // Property changes fired during the swap reach valueTreePropertyChanged, which ignores them
    // while this flag is set; otherwise loading would mark the preset as modified.
    loadingPreset = true;
    apvts.replaceState (state);
    loadingPreset = false;
    return true;
}

bool PresetManager::loadPreset (const juce::String& name)
{
    const auto file = fileFor (name);
    if (! file.existsAsFile())
        return false;

    if (! replaceParameters (PluginState::readFile (file, apvts.processor)))
        return false;

    setCurrent (name, false);
    notifyCurrentPresetChanged();
    return true;
}

bool PresetManager::deletePreset (const juce::String& name)
{
    const auto file = fileFor (name);
    if (! file.existsAsFile() || ! file.deleteFile())
        return false;

    if (getCurrentPresetName() == name)
    {
        // The parameters keep the deleted preset's values and Init is not loaded, hence the
        // modified mark.
        setCurrent (initPresetName, true);
        notifyCurrentPresetChanged();
    }
    rescanPresets();
    return true;
}

bool PresetManager::loadPrevious()
{
    const auto count = presetNames.size();
    if (count == 0)
        return false;
    // A name missing from the list gives -1, which becomes 0. Adding count keeps the dividend from
    // going negative: with 8 presets, index 0 leads to (8 + 0 - 1) % 8 = 7, the last one.
    const auto index = juce::jmax (0, presetNames.indexOf (getCurrentPresetName()));
    return loadPreset (presetNames[(count + index - 1) % count]);
}

bool PresetManager::loadNext()
{
    const auto count = presetNames.size();
    if (count == 0)
        return false;
    const auto index = juce::jmax (0, presetNames.indexOf (getCurrentPresetName()));
    // The last preset wraps to the first: with 8 presets, index 7 gives 8 % 8 = 0.
    return loadPreset (presetNames[(index + 1) % count]);
}

bool PresetManager::loadByItemId (int itemId)
{
    // Id 0 is what a combo box reports for no selection, so it loads nothing.
    if (itemId < 1 || itemId > presetNames.size())
        return false;
    return loadPreset (presetNames[itemId - 1]);
}

bool PresetManager::saveCurrent()
{
    const auto name = getCurrentPresetName();
    if (name.isEmpty() || name == initPresetName)
        return false;
    return savePreset (name);
}

void PresetManager::restoreState (const juce::ValueTree& parameters, const juce::String& presetName)
{
    // A rejected state leaves the current name alone too, so name and parameters stay in step.
    if (! replaceParameters (parameters))
        return;
    setCurrent (presetName, false);
    notifyCurrentPresetChanged();
}

juce::String PresetManager::getCurrentPresetName() const
{
    // The host may replace the string from another thread, so it is copied under the lock.
    const juce::ScopedLock lock (currentNameLock);
    return currentPresetName;
}

void PresetManager::setCurrent (const juce::String& name, bool isModified)
{
    const juce::ScopedLock lock (currentNameLock);
    currentPresetName = name;
    modified = isModified;
}

void PresetManager::notifyCurrentPresetChanged()
{
    // On any other thread the call is deferred. Several deferred changes may merge into one
    // callback, which reads the name on delivery and so reports the latest.
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        const auto name = getCurrentPresetName();
        listeners.call ([&name] (Listener& listener) { listener.currentPresetChanged (name); });
    }
    else
    {
        triggerAsyncUpdate();
    }
}

void PresetManager::handleAsyncUpdate()
{
    notifyCurrentPresetChanged();
}

void PresetManager::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&)
{
    // Changes in the PARAM children reach this listener on the root as well. Only the first edit
    // after a load or save notifies; later ones stop here until setCurrent clears the flag.
    if (loadingPreset || modified)
        return;
    modified = true;
    notifyCurrentPresetChanged();
}
