/*
 * Keeps one flat list of presets, factory entries first and user files after them, and applies an
 * entry by replacing the whole state of the parameter tree. Saving and deleting act on the disk
 * first and then rebuild the list from the folder, so the list follows the files. The list starts
 * empty, so buildPresetList() has to run before loadPreset() can do anything. Positions carry
 * meaning: an index below numFactory is also a row of the factory table.
 */
#include "PresetManager.h"

#include "PluginState.h"
#include "PresetFiles.h"

PresetManager::PresetManager (juce::AudioProcessorValueTreeState& parameterTree)
    : apvts (parameterTree)
{
}

const std::vector<PresetManager::FactoryData>& PresetManager::getFactoryData()
{
    // Built once, on the first call. Row order is the list order, and loadPreset() uses the list
    // index as the row number, so a new row shifts every later entry.
    static const std::vector<FactoryData> factoryData {
        //  name              thresh ratio attack release knee makeup mix  scHpf det link   autoRel
        { "Init",             -18.0f, 4.0f, 10.0f, 120.0f,  6.0f, 0.0f, 100.0f,  20.0f, 0, true,  false },
        { "Vocal",            -22.0f, 3.0f, 12.0f, 100.0f,  8.0f, 5.0f, 100.0f,  80.0f, 1, true,  true },
        { "Drum Bus",         -16.0f, 4.0f, 25.0f,  80.0f,  4.0f, 3.0f, 100.0f,  60.0f, 0, true,  false },
        { "Mix Bus Glue",     -14.0f, 2.0f, 30.0f, 250.0f, 12.0f, 2.0f, 100.0f,  20.0f, 1, true,  true },
        { "Parallel Crush",   -35.0f, 12.0f, 0.5f,  40.0f,  0.0f, 0.0f,  35.0f,  20.0f, 0, true,  false },
        { "Brick Wall",        -3.0f, 20.0f, 0.1f,  60.0f,  1.0f, 0.0f, 100.0f,  20.0f, 0, true,  false },
        { "Slow Leveler",     -24.0f, 2.5f, 80.0f, 600.0f, 14.0f, 6.0f, 100.0f,  20.0f, 1, true,  true },
        { "Punch",            -14.0f, 4.0f, 50.0f,  50.0f,  3.0f, 2.0f, 100.0f,  20.0f, 0, true,  false },
        { "Bass Control",     -18.0f, 3.0f, 15.0f, 150.0f,  8.0f, 3.0f, 100.0f,  20.0f, 1, false, false },
        { "De-Esser",         -25.0f, 6.0f,  0.5f,  30.0f,  2.0f, 0.0f, 100.0f, 500.0f, 0, true,  false },
    };
    return factoryData;
}

juce::File PresetManager::getUserPresetDirectory() const
{
    // ~/.config/DY-1/Presets on Linux: the macOS "Application Support" level has no counterpart here.
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("DY-1")
        .getChildFile ("Presets");
}

void PresetManager::buildPresetList()
{
    // Invalidates references and indices into the old list. currentIndex is not adjusted here, so
    // callers that add or remove files must correct it afterwards.
    presets.clear();

    for (const auto& record : getFactoryData())
        presets.push_back ({ record.name, true, {} });

    numFactory = (int) presets.size();

    // A missing folder is no error: the list then holds just the factory entries.
    const auto folder = getUserPresetDirectory();
    if (folder.getFullPathName().isEmpty() || ! folder.isDirectory())
        return;

    auto files = folder.findChildFiles (juce::File::findFiles, false, "*.xml");
    PresetFiles::sortByPathIgnoringCase (files);

    for (const auto& file : files)
        presets.push_back ({ file.getFileNameWithoutExtension(), false, file });
}

juce::ValueTree PresetManager::buildState (float threshold, float ratio, float attack, float release, float knee,
                                           float makeup, float mix, float scHpf, int detector, bool stereoLink, bool autoRelease) const
{
    // Takes its type from the live state and gives each parameter a PARAM child with id and value,
    // the layout AudioProcessorValueTreeState reads back. Values are in the parameters' own units,
    // not normalised to 0..1.
    juce::ValueTree state (apvts.state.getType());

    const auto addParameter = [&state] (const char* parameterId, float value)
    {
        juce::ValueTree parameter ("PARAM");
        parameter.setProperty ("id", parameterId, nullptr);
        parameter.setProperty ("value", value, nullptr);
        state.appendChild (parameter, nullptr);
    };

    addParameter ("threshold", threshold);
    addParameter ("ratio", ratio);
    addParameter ("attack", attack);
    addParameter ("release", release);
    addParameter ("knee", knee);
    addParameter ("makeup", makeup);
    addParameter ("mix", mix);
    addParameter ("scHpf", scHpf);
    addParameter ("detector", (float) detector);
    addParameter ("stereoLink", stereoLink ? 1.0f : 0.0f);
    addParameter ("autoRelease", autoRelease ? 1.0f : 0.0f);
    // The factory table has no columns for these three, so a factory preset sets them to 0. A user
    // preset is a copy of the whole state and brings back the values it was saved with.
    addParameter ("extSc", 0.0f);
    addParameter ("scListen", 0.0f);
    addParameter ("bypass", 0.0f);
    return state;
}

void PresetManager::loadPreset (int index)
{
    if (! juce::isPositiveAndBelow (index, (int) presets.size()))
        return;

    // Set before the file is read, so the chosen entry stays current even if its file is rejected
    // below and the parameters keep their values.
    currentIndex = index;
    const auto& preset = presets[(size_t) index];

    if (preset.isFactory)
    {
        const auto& record = getFactoryData()[(size_t) index];
        apvts.replaceState (buildState (record.threshold, record.ratio, record.attack, record.release, record.knee,
                                        record.makeup, record.mix, record.scHpf, record.detector,
                                        record.stereoLink, record.autoRelease));
        return;
    }

    // Only a DY-1 parameter state is installed; a file of another kind is left alone.
    const auto tree = PluginState::readFile (preset.file, apvts.processor);
    if (! tree.isValid() || ! tree.getType().toString().equalsIgnoreCase (apvts.state.getType().toString()))
        return;

    // The check above ignores letter case, and a ValueTree's type is fixed at construction.
    // Copying the content into a new tree gives the installed state exactly the type name the live
    // one has.
    juce::ValueTree ownType (apvts.state.getType());
    ownType.copyPropertiesAndChildrenFrom (tree, nullptr);
    apvts.replaceState (ownType);
}

juce::File PresetManager::getUserPresetFile (const juce::String& typedName) const
{
    return PresetFiles::fileInFolder (getUserPresetDirectory(), typedName, ".xml");
}

juce::Result PresetManager::saveUserPreset (const juce::String& typedName)
{
    if (typedName.isEmpty())
        return juce::Result::fail ("The preset needs a name.");

    // The folder is created on the first save; until then it need not exist.
    const auto folder = getUserPresetDirectory();
    if (! folder.isDirectory() && folder.createDirectory().failed())
        return juce::Result::fail ("Could not create " + folder.getFullPathName());

    const auto file = getUserPresetFile (typedName);
    const auto xml = apvts.copyState().createXml();
    if (xml == nullptr)
        return juce::Result::fail ("The parameters could not be stored.");

    const auto written = PresetFiles::writeXml (*xml, file);
    buildPresetList();

    if (written.wasOk())
    {
        // Compares with the name of the file and not the typed one, since characters may have been
        // replaced: the list shows file names.
        const auto savedName = file.getFileNameWithoutExtension();
        // Starts after the factory entries, so a user preset saved as "Punch" selects the user's
        // file and not the factory entry at index 7.
        for (int i = numFactory; i < (int) presets.size(); ++i)
            if (presets[(size_t) i].name == savedName)
            {
                currentIndex = i;
                break;
            }
    }

    return written;
}

bool PresetManager::isCurrentUserPreset() const noexcept
{
    // Also false while the list is empty, because no index is below a size of 0.
    return currentIndex >= numFactory && currentIndex < (int) presets.size();
}

bool PresetManager::deleteCurrentUserPreset()
{
    // The order of the tests matters: a factory entry or an index outside the list returns before
    // presets is indexed or a file touched. deleteFile() also reports success for a file that is
    // already gone, so a stale entry still leaves the list.
    if (! isCurrentUserPreset() || ! presets[(size_t) currentIndex].file.deleteFile())
        return false;

    buildPresetList();
    // The index now names the entry that followed the deleted one. With 13 entries, deleting index
    // 11 leaves 11 on the former 12, while deleting 12 leaves 12 entries and moves the index to
    // 11. The parameters are not changed here; applying the new entry takes a loadPreset() call.
    if (currentIndex >= (int) presets.size())
        currentIndex = juce::jmax (0, (int) presets.size() - 1);
    return true;
}
