/*
 * Keeps one list of presets, each holding its state as XML in memory: factory presets built from a
 * table, then user presets read from *.preset files. Loading one replaces the whole parameter
 * state through applyStateXml, which the processor also uses for host sessions. Saving and
 * deleting change the folder first and then call rescan, so the list follows what is on disk.
 * Since a rescan can move entries, both set the current index again afterwards.
 */
#include "PresetManager.h"

#include "PluginState.h"
#include "SafeXml.h"

namespace
{
    // The tag must equal the state type given to apvts in the processor's constructor, as saved
    // states carry it as their root.
    bool isJT1Tree (const juce::XmlElement& xml) { return xml.hasTagName ("JT1"); }
}

PresetManager::PresetManager (juce::AudioProcessorValueTreeState& tree, juce::File userPresetFolder)
    : apvts (tree), userFolder (std::move (userPresetFolder))
{
}

// Appends without clearing, so it is meant to run once, before the first rescan.
void PresetManager::buildFactoryPresets()
{
    // Values are in plain parameter units, and mode, shape and stages are choice indexes: stages 3
    // in "Twelve Stage Lush" means 12 stages.
    struct Row { const char* name; float mode, shape, stages, rate, depth, manual, feedback, mix, width, tone, gain; };
    static constexpr Row rows[] {
        { "Init Flanger",        0, 0, 1, 0.35f, 55, 35, 25, 50, 70,  9000,  0 },
        { "Jet Stream",          0, 0, 1, 0.18f, 90, 35, 65, 50, 90,  8000,  0 },
        { "Tape Through-Zero",   0, 2, 1, 0.08f, 75, 50, 35, 50, 60,  7500,  0 },
        { "Subtle Shimmer",      0, 0, 1, 0.45f, 30, 25, 12, 35, 80,  11000, 0 },
        { "Metal Sweep",         0, 1, 1, 0.12f, 85, 45, 80, 55, 70,  6500,  -1 },
        { "Init Phaser 6-stage", 1, 0, 1, 0.5f,  70, 45, 35, 50, 70,  10000, 0 },
        { "Vintage 4-stage",     1, 0, 0, 0.7f,  65, 40, 50, 50, 60,  8500,  0 },
        { "Slow & Wide",         1, 0, 2, 0.15f, 80, 50, 40, 45, 100, 9500,  0 },
        { "Twelve Stage Lush",   1, 0, 3, 0.3f,  75, 45, 55, 50, 85,  9000,  0 },
        { "Liquid Funk",         1, 0, 1, 1.4f,  65, 40, 45, 50, 75,  8000,  0 },
        { "Hybrid Cinematic",    2, 2, 2, 0.1f,  80, 45, 35, 55, 100, 8000,  0 },
        { "Hybrid Glass",        2, 0, 1, 0.6f,  50, 35, 25, 45, 90,  11000, 0 },
    };
    // Each row names all twelve parameters, so nothing from the previous sound remains. Bypass is
    // stored as 0, which means loading a factory preset switches the effect on.
    for (const auto& row : rows)
        addFactory (row.name, { { "mode", row.mode }, { "lfoShape", row.shape }, { "stages", row.stages }, { "rate", row.rate },
                                { "depth", row.depth }, { "manual", row.manual }, { "feedback", row.feedback }, { "mix", row.mix },
                                { "width", row.width }, { "tone", row.tone }, { "gain", row.gain }, { "bypass", 0.0f } });
}

void PresetManager::addFactory (const juce::String& name, std::initializer_list<std::pair<juce::String, float>> values)
{
    auto preset = std::make_unique<Preset>();
    preset->name = name;
    preset->kind = Preset::Factory;

    // Builds the layout that AudioProcessorValueTreeState uses for its own state, PARAM children
    // with "id" and "value", so factory and saved presets load by the same path.
    juce::ValueTree tree ("JT1");
    for (const auto& [id, value] : values)
    {
        juce::ValueTree parameter ("PARAM");
        parameter.setProperty ("id", id, nullptr);
        parameter.setProperty ("value", (double) value, nullptr);
        tree.appendChild (parameter, nullptr);
    }
    preset->xml = tree.createXml();
    presets.push_back (std::move (preset));
}

void PresetManager::rescan()
{
    // Only user entries are dropped; factory presets exist nowhere on disk and couldn't be read
    // back.
    presets.erase (std::remove_if (presets.begin(), presets.end(), [] (const auto& preset) { return preset->kind == Preset::User; }),
                   presets.end());

    if (userFolder.isDirectory())
    {
        auto files = userFolder.findChildFiles (juce::File::findFiles, false, "*.preset");
        // The order in which a folder lists its files isn't guaranteed, so sorting keeps menu
        // positions steady between scans.
        std::stable_sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b)
        {
            return a.getFullPathName().compareIgnoreCase (b.getFullPathName()) < 0;
        });

        for (const auto& file : files)
        {
            auto xml = SafeXml::parseFile (file).xml;
            // A file that can't be parsed or has another root is skipped, and the scan goes on.
            if (xml == nullptr || ! isJT1Tree (*xml))
                continue;

            auto preset = std::make_unique<Preset>();
            preset->name = file.getFileNameWithoutExtension();
            preset->file = file;
            preset->xml = std::move (xml);
            presets.push_back (std::move (preset));
        }
    }

    // No callback is set while no preset bar exists. currentIndex is still the old one at this
    // point; save and delete correct it after this call.
    if (onListChanged)
        onListChanged();
}

// Returns false and leaves the tree as it was when the root is wrong or the XML gives no valid
// tree.
bool PresetManager::applyStateXml (juce::AudioProcessorValueTreeState& tree, const juce::XmlElement& xml)
{
    if (! isJT1Tree (xml))
        return false;
    auto state = juce::ValueTree::fromXml (xml);
    if (! state.isValid())
        return false;
    PluginState::limitToParameters (state, tree.processor);
    tree.replaceState (state);
    return true;
}

void PresetManager::loadPreset (int index)
{
    if (! juce::isPositiveAndBelow (index, (int) presets.size()) || presets[(size_t) index]->xml == nullptr)
        return;
    if (! applyStateXml (apvts, *presets[(size_t) index]->xml))
        return;

    // Set only once the state has been accepted, so a failed load keeps the previous selection.
    currentIndex = index;
    notifyCurrent();
}

juce::Result PresetManager::saveUserPreset (const juce::String& typedName)
{
    // Characters not allowed in file names are removed ("A/B" becomes "AB"), and trimming
    // afterwards catches spaces left at the ends. A name made only of such characters ends up
    // empty and is refused.
    const auto name = juce::File::createLegalFileName (typedName).trim();
    if (name.isEmpty())
        return juce::Result::fail ("Please enter a valid name.");

    if (! userFolder.isDirectory() && ! userFolder.createDirectory())
        return juce::Result::fail ("Could not create preset folder.");

    const auto state = apvts.copyState();
    if (! state.isValid())
        return juce::Result::fail ("Could not serialise state.");

    const auto xml = state.createXml();
    // writeTo replaces an existing file, so saving under the name of a user preset overwrites it.
    if (xml == nullptr || ! xml->writeTo (userFolder.getChildFile (name + ".preset")))
        return juce::Result::fail ("Could not write preset file.");

    rescan();
    for (size_t i = 0; i < presets.size(); ++i)
    {
        // The kind is compared too, because a user preset may share its name with a factory preset
        // that comes earlier in the list.
        if (presets[i]->kind == Preset::User && presets[i]->name == name)
        {
            currentIndex = (int) i;
            notifyCurrent();
            break;
        }
    }
    return juce::Result::ok();
}

juce::Result PresetManager::deleteUserPreset (const juce::File& file)
{
    const auto listed = std::any_of (presets.begin(), presets.end(), [&file] (const auto& preset)
    {
        return preset->kind == Preset::User && preset->file == file;
    });
    // Factory presets have an empty file, so the test for an empty path keeps them out, and the
    // list check refuses files the last scan did not pick up.
    if (file == juce::File() || ! listed)
        return juce::Result::fail ("Only user presets can be deleted.");

    if (! file.deleteFile() || file.exists())
        return juce::Result::fail ("Could not delete preset file.");

    rescan();
    // Deleting the last of 13 presets leaves 12, and index 12 drops to 11. The inner jmax keeps
    // the upper limit from falling below 0 when the list is empty.
    currentIndex = juce::jlimit (0, juce::jmax ((int) presets.size() - 1, 0), currentIndex);
    notifyCurrent();
    return juce::Result::ok();
}
