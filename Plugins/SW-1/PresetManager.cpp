/*
 * Keeps the factory presets and the user's preset files behind one combined index and applies them
 * to the parameter tree. Factory presets are built as XML in the same form as a saved state, so
 * both kinds pass through applyXml and applyStateXml. The combined index counts the factory
 * presets first and then userFiles, which means that a rescan can renumber the user part. saveAs
 * and deleteUserPreset therefore work out currentIndex again after rebuildList, and then tell the
 * listeners.
 */
#include "PresetManager.h"

#include "PluginState.h"
#include "SafeXml.h"

namespace
{
    const juce::String fileExtension (".swpreset");
}

PresetManager::PresetManager (juce::AudioProcessorValueTreeState& tree) : valueTreeState (tree)
{
    // The fields must stay in the order of the table's columns, since the rows are filled by
    // position. Type, slope and shape are indices into the processor's choice lists: "BP Pulse"
    // has 1, 0 and 4, which is Band Pass, 12 dB/oct and Square.
    struct Row { const char* name; float cutoff, resonance, drive; int type, slope; float rate, depth; int shape;
                 float amount, attack, release, mix, output; };
    static constexpr Row rows[] {
        { "Init",          1200.0f, 0.3f,  0.0f, 0, 1, 1.0f,  0.0f,  0, 0.0f,  8.0f,  200.0f, 1.0f, 0.0f },
        { "Envelope Wah",  450.0f,  0.65f, 6.0f, 0, 1, 1.0f,  0.0f,  0, 0.85f, 4.0f,  180.0f, 1.0f, 0.0f },
        { "Liquid Sweep",  700.0f,  0.55f, 3.0f, 0, 1, 0.18f, 0.85f, 0, 0.0f,  8.0f,  250.0f, 1.0f, 0.0f },
        { "BP Pulse",      900.0f,  0.55f, 4.0f, 1, 0, 4.0f,  0.95f, 4, 0.0f,  8.0f,  200.0f, 1.0f, 0.0f },
        { "Shimmer HP",    3500.0f, 0.3f,  1.5f, 2, 1, 0.5f,  0.3f,  0, 0.0f,  5.0f,  150.0f, 1.0f, 0.0f },
        { "Robot S&H",     1200.0f, 0.7f,  8.0f, 0, 1, 6.0f,  0.95f, 5, 0.0f,  8.0f,  200.0f, 1.0f, 0.0f },
        { "Vintage Drums", 1400.0f, 0.45f, 9.0f, 0, 0, 0.0f,  0.0f,  0, 0.65f, 3.0f,  120.0f, 1.0f, 0.0f },
        { "Notch Space",   1500.0f, 0.85f, 0.0f, 3, 1, 0.1f,  0.5f,  0, 0.0f,  8.0f,  250.0f, 1.0f, 0.0f },
        { "Velvet Pad",    2400.0f, 0.2f,  2.0f, 0, 0, 0.07f, 0.2f,  1, 0.0f,  50.0f, 600.0f, 1.0f, 0.0f },
        { "Disco Bass",    350.0f,  0.65f, 7.0f, 0, 1, 2.0f,  0.55f, 1, 0.4f,  4.0f,  130.0f, 1.0f, 0.0f },
    };

    // The row order becomes the index order, so a new row also moves the index of each user preset
    // up by one.
    for (const auto& row : rows)
        factoryPresets.push_back ({ row.name, makePreset (row.cutoff, row.resonance, row.drive, row.type, row.slope, row.rate,
                                                          row.depth, row.shape, row.amount, row.attack, row.release, row.mix,
                                                          row.output) });
    rebuildList();
}

PresetManager::~PresetManager() = default;

std::unique_ptr<juce::XmlElement> PresetManager::makePreset (float cutoff, float resonance, float drive, int filterType, int slope,
                                                             float lfoRate, float lfoDepth, int lfoShape, float envAmount,
                                                             float envAttack, float envRelease, float mix, float output)
{
    // The root type and the parameter ids must match the processor's tree, which is also named
    // "SW1"; applyStateXml refuses another root. All thirteen parameters are written, so a factory
    // preset keeps no setting from the sound before it.
    juce::ValueTree tree ("SW1");
    const auto add = [&tree] (const char* id, float value)
    {
        // One child per parameter with "id" and "value" properties is the layout
        // AudioProcessorValueTreeState uses for its own state.
        juce::ValueTree parameter ("PARAM");
        parameter.setProperty ("id", id, nullptr);
        parameter.setProperty ("value", value, nullptr);
        tree.appendChild (parameter, nullptr);
    };
    add ("cutoff", cutoff);
    add ("resonance", resonance);
    add ("drive", drive);
    add ("filterType", (float) filterType);
    add ("slope", (float) slope);
    add ("lfoRate", lfoRate);
    add ("lfoDepth", lfoDepth);
    add ("lfoShape", (float) lfoShape);
    add ("envAmount", envAmount);
    add ("envAttack", envAttack);
    add ("envRelease", envRelease);
    add ("mix", mix);
    add ("output", output);
    return tree.createXml();
}

// Static, so the processor can restore a host session through the same check without owning a
// PresetManager.
bool PresetManager::applyStateXml (juce::AudioProcessorValueTreeState& tree, const juce::XmlElement& xml)
{
    const auto ownType = tree.state.getType();
    if (! xml.getTagName().equalsIgnoreCase (ownType.toString()))
        return false;

    // A root that differs only in letter case is taken under the tree's own type.
    auto restored = juce::ValueTree::fromXml (xml);
    if (restored.getType() != ownType)
    {
        // A ValueTree's type is fixed when it is made, so the content is copied into a new tree.
        // For example, a root "sw1" passes the test above but still differs from "SW1" here.
        juce::ValueTree renamed (ownType);
        renamed.copyPropertiesAndChildrenFrom (restored, nullptr);
        restored = renamed;
    }
    // This has to come before replaceState, so that the parameters receive the tree as this call
    // leaves it.
    PluginState::limitToParameters (restored, tree.processor);
    tree.replaceState (restored);
    return true;
}

juce::File PresetManager::getUserDir() const
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("SW-1").getChildFile ("Presets");
}

void PresetManager::rebuildList()
{
    // Clearing comes before the folder test, so a missing folder leaves an empty list and not the
    // old one.
    userFiles.clearQuick();
    const auto folder = getUserDir();
    if (! folder.isDirectory())
        return;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*" + fileExtension, juce::File::findFiles))
        userFiles.add (entry.getFile());

    // Names in the order a reader expects, whatever their letter case; equal names by exact name.
    std::sort (userFiles.begin(), userFiles.end(), [] (const juce::File& a, const juce::File& b)
    {
        // The tie-break gives a fixed order where a file system allows both "Bass" and "bass":
        // "Bass" comes first.
        const auto order = a.getFileNameWithoutExtension().compareIgnoreCase (b.getFileNameWithoutExtension());
        return order != 0 ? order < 0 : a.getFileName() < b.getFileName();
    });
}

juce::StringArray PresetManager::getAllPresetNames() const
{
    // The order here must match the numbering in loadByIndex, as a position in this array is the
    // index to pass there. The "[F]" prefix belongs to this list and is not part of currentName.
    juce::StringArray names;
    for (const auto& preset : factoryPresets)
        names.add ("[F]  " + preset.name);
    for (const auto& file : userFiles)
        names.add (file.getFileNameWithoutExtension());
    return names;
}

bool PresetManager::applyXml (const juce::XmlElement* xml)
{
    return xml != nullptr && applyStateXml (valueTreeState, *xml);
}

void PresetManager::loadByIndex (int index)
{
    const auto factoryCount = getNumFactoryPresets();
    if (index < 0)
        return;

    if (index < factoryCount)
    {
        const auto& preset = factoryPresets[(size_t) index];
        applyXml (preset.xml.get());
        currentName = preset.name;
        currentIndex = index;
        currentIsFactory = true;
        notifyCurrent();
        return;
    }

    // User presets start after the factory ones: with ten factory presets, index 12 is
    // userFiles[2].
    if (index - factoryCount >= userFiles.size())
        return;

    const auto& file = userFiles.getReference (index - factoryCount);
    const auto xml = SafeXml::parseFile (file).xml;

    // A file that is not an SW-1 preset neither changes the sound nor becomes current.
    if (! applyXml (xml.get()))
        return;

    currentName = file.getFileNameWithoutExtension();
    currentIndex = index;
    currentIsFactory = false;
    notifyCurrent();
}

juce::File PresetManager::saveAs (const juce::String& name, bool overwrite)
{
    // Characters that are not legal in file names are dropped, so the preset's name can differ
    // from the text typed in. A name with nothing left is refused.
    const auto cleaned = juce::File::createLegalFileName (name).trim();
    if (cleaned.isEmpty())
        return {};

    const auto folder = getUserDir();
    const auto target = folder.getChildFile (cleaned + fileExtension);
    // An existing file without permission to overwrite gives the same empty File as the other
    // failures, so the caller cannot tell the reasons apart from the result.
    if (target.existsAsFile() && ! overwrite)
        return {};

    // copyState first brings the tree up to date with the parameters. The folder is created only
    // after the XML exists, so a failure up to that point leaves the disk unchanged.
    const auto state = valueTreeState.copyState();
    if (! state.isValid())
        return {};
    const auto xml = state.createXml();
    if (xml == nullptr || ! folder.createDirectory() || ! xml->writeTo (target))
        return {};

    rebuildList();
    // The new file's place is known only after the rescan, because the list is sorted.
    const auto position = userFiles.indexOf (target);
    if (position >= 0)
    {
        currentIndex = getNumFactoryPresets() + position;
        currentName = cleaned;
        currentIsFactory = false;
    }
    // The list goes out before the current preset, so a listener can refill its entries before it
    // selects one.
    notifyList();
    notifyCurrent();
    return target;
}

bool PresetManager::deleteUserPreset (const juce::File& file)
{
    // A file outside the list is refused, which limits deletion to scanned presets. The existence
    // test is needed because JUCE's deleteFile also reports success for a file that is already
    // gone.
    const auto position = userFiles.indexOf (file);
    if (position < 0 || ! file.existsAsFile() || ! file.deleteFile())
        return false;

    const auto factoryCount = getNumFactoryPresets();
    const auto wasCurrent = factoryCount + position == currentIndex;
    // Copied before the rescan, since the old numbering is lost afterwards. With ten factory
    // presets and current index 12, deleting userFiles[0] moves the current file to position 1, so
    // the index becomes 11. A current factory preset gives an empty File and keeps its index.
    const auto currentFile = ! currentIsFactory && currentIndex >= factoryCount ? userFiles[currentIndex - factoryCount] : juce::File();

    rebuildList();
    if (wasCurrent)
    {
        currentIndex = -1;
        currentName = {};
    }
    else if (currentFile != juce::File())
    {
        // The current user preset keeps its place in the list's new numbering.
        const auto newPosition = userFiles.indexOf (currentFile);
        currentIndex = newPosition >= 0 ? factoryCount + newPosition : -1;
    }
    notifyList();
    return true;
}

void PresetManager::notifyList()
{
    listeners.call ([] (Listener& listener) { listener.presetListChanged(); });
}

void PresetManager::notifyCurrent()
{
    listeners.call ([this] (Listener& listener) { listener.currentPresetChanged (currentName); });
}
