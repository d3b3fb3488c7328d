#include "TablePresets/PresetManager.h"

#include "MessageThreadHold.h"
#include "PluginState.h"
#include "PresetFiles.h"

PresetManager::PresetManager (juce::AudioProcessorValueTreeState& parameterTree, Format presetFormat)
    : apvts (parameterTree), format (std::move (presetFormat))
{
    // Made here, so that a restore on the host's thread only reads it.
    masterReference.getSharedPointer (this);
}

PresetManager::~PresetManager()
{
    // A host may destroy the plug-in on its own thread while a call posted by
    // notifyCurrentPresetChanged() is about to run: it finds no manager.
    const MessageThreadHold hold;
    masterReference.clear();
}

juce::File PresetManager::getUserPresetDirectory() const
{
    return PresetFiles::userPresetFolder (format.folderName);
}

juce::File PresetManager::getUserPresetFile (const juce::String& name) const
{
    if (! PresetFiles::isPlainFileName (name))
        return {};
    // Only a save creates the folder: listing and loading leave the disk alone.
    return PresetFiles::fileInFolder (PresetFiles::userPresetFolderLocation (format.folderName), name, format.fileExtension);
}

void PresetManager::addFactoryPreset (FactoryPreset preset)
{
    factoryPresets.add (std::move (preset));
}

void PresetManager::rescanUserPresets()
{
    userPresetNames.clearQuick();
    userPresetNames.minimiseStorageOverheads();

    // Listing creates nothing: a missing folder lists no presets.
    const auto folder = PresetFiles::userPresetFolderLocation (format.folderName);
    if (folder.isDirectory())
        for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*" + format.fileExtension))
            userPresetNames.add (file.getFileNameWithoutExtension());

    userPresetNames.sortNatural();
}

bool PresetManager::isOwnStateType (const juce::ValueTree& tree) const
{
    return tree.isValid() && tree.getType().toString().equalsIgnoreCase (apvts.state.getType().toString());
}

void PresetManager::loadPreset (const juce::String& name)
{
    for (const auto& preset : factoryPresets)
    {
        if (preset.name != name)
            continue;

        for (const auto& [parameterId, value] : preset.values)
            if (auto* parameter = apvts.getParameter (parameterId))
                parameter->setValueNotifyingHost (parameter->convertTo0to1 (PluginState::limitedValue (*parameter, value)));

        setCurrentPresetName (name);
        notifyCurrentPresetChanged();
        return;
    }

    const auto file = getUserPresetFile (name);
    if (! file.existsAsFile())
        return;

    // A file made by another plug-in is not installed into this parameter tree.
    const auto tree = PluginState::readFile (file, apvts.processor);
    if (! isOwnStateType (tree))
        return;

    apvts.replaceState (tree);
    setCurrentPresetName (name);
    notifyCurrentPresetChanged();
}

juce::StringArray PresetManager::getCombinedNames() const
{
    juce::StringArray names;
    for (const auto& preset : factoryPresets)
        names.add (preset.name);
    names.addArray (userPresetNames);
    return names;
}

bool PresetManager::isFactoryPresetName (const juce::String& name) const
{
    for (const auto& preset : factoryPresets)
        if (preset.name == name)
            return true;
    return false;
}

int PresetManager::getCurrentIndex() const
{
    return getCombinedNames().indexOf (getCurrentPresetName());
}

void PresetManager::loadPresetByIndex (int combinedIndex)
{
    const auto names = getCombinedNames();
    if (juce::isPositiveAndBelow (combinedIndex, names.size()))
        loadPreset (names[combinedIndex]);
}

juce::String PresetManager::getCurrentPresetName() const
{
    const juce::ScopedLock lock (currentNameLock);
    return currentPresetName;
}

void PresetManager::setCurrentPresetName (const juce::String& name)
{
    const juce::ScopedLock lock (currentNameLock);
    currentPresetName = name;
}

juce::Result PresetManager::writeUserPreset (const juce::String& name) const
{
    const auto file = getUserPresetFile (name);
    if (file == juce::File())
        return juce::Result::fail ("\"" + name + "\" is not a usable file name.");

    const auto xml = apvts.copyState().createXml();
    if (xml == nullptr)
        return juce::Result::fail ("The parameters could not be stored.");

    if (const auto created = getUserPresetDirectory().createDirectory(); created.failed())
        return created;

    return PresetFiles::writeXml (*xml, file);
}

bool PresetManager::deleteUserPresetFile (const juce::String& name) const
{
    const auto file = getUserPresetFile (name);
    return file.existsAsFile() && file.deleteFile();
}

juce::ValueTree PresetManager::createHostState() const
{
    auto state = apvts.copyState();
    state.setProperty ("currentPreset", getCurrentPresetName(), nullptr);
    return state;
}

bool PresetManager::restoreFromHostState (const juce::ValueTree& state)
{
    if (! isOwnStateType (state))
        return false;

    apvts.replaceState (state);
    const auto storedName = state.getProperty ("currentPreset").toString();
    setCurrentPresetName (storedName.isEmpty() ? juce::String ("Init") : storedName);
    notifyCurrentPresetChanged();
    return true;
}

void PresetManager::notifyCurrentPresetChanged()
{
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        if (onCurrentPresetChanged)
            onCurrentPresetChanged();
        return;
    }

    // The host restored the state on another thread: the listener (the preset
    // bar) touches components, so it hears of it on the message thread, and
    // the restore does not wait for that.
    juce::MessageManager::callAsync ([weakThis = juce::WeakReference<PresetManager> (this)]
    {
        if (weakThis != nullptr && weakThis->onCurrentPresetChanged)
            weakThis->onCurrentPresetChanged();
    });
}
