/*
 * Converts between the engine's live settings and a preset tree, and moves that tree to and from
 * the user's preset files. Loading resolves a name to Init, a factory record or a file, writes the
 * settings into the engine, lets the pattern manager load the matching step pattern and then
 * raises the callbacks. Saving runs the other way, from captureState through XML to a file and a
 * fresh scan of the folder. Public operations call one another while holding the pattern manager's
 * lock, which works because a juce::CriticalSection can be taken again by the thread that owns it.
 */
#include "PresetManager.h"

#include "FiniteValues.h"
#include "LibraryFolder.h"
#include "PresetFiles.h"
#include "SafeXml.h"

namespace RIF1
{
    namespace
    {
        // The 0.7 here is also the gate that writeInitSettings stores and the default applyState
        // uses for a missing property; keep the three equal.
        float clampGate (double value) noexcept  { return (float) FiniteValues::limited (value, 0.05, 1.0, 0.7); }
        float clampSwing (double value) noexcept { return (float) FiniteValues::limited (value, 0.0, 0.7, 0.0); }
    }

    // The scan takes the pattern manager's lock, so that object must already be constructed when
    // this one is.
    PresetManager::PresetManager (ArpEngine& engineToEdit, PatternManager& patterns)
        : engine (engineToEdit), patternManager (patterns)
    {
        rescanUserPresets();
    }

    const std::vector<PresetManager::FactoryPreset>& PresetManager::factoryPresets()
    {
        // Built once, on the first call, so references to it stay valid. Each on and ratchet text
        // has as many characters as the record has steps; patternOf fills up the rest.
        static const std::vector<FactoryPreset> presets {
            { "Classic Up",        6, 2, 0, 8,  0.70f, 0.0f,  false, "11111111",         "11111111" },
            { "Trance Gate",       6, 1, 0, 16, 0.45f, 0.0f,  true,  "1011101110111011", "1111111111111111" },
            { "Swung Octaves",     4, 2, 2, 8,  0.80f, 0.55f, false, "11111111",         "11111111" },
            { "Cascade",           6, 3, 1, 12, 0.65f, 0.0f,  false, "111111111111",     "111111111111" },
            { "Ratchet Pulse",     6, 2, 0, 8,  0.55f, 0.20f, false, "10111011",         "13121312" },
            { "Wide Converge",     6, 4, 4, 16, 0.60f, 0.0f,  false, "1111111111111111", "1111111111111111" },
            { "Bouncing Triplets", 5, 2, 3, 12, 0.50f, 0.0f,  false, "110110110110",     "111111111111" },
            { "Held Chord Stab",   1, 1, 8, 4,  0.85f, 0.0f,  true,  "1010",             "1111" },
        };
        return presets;
    }

    juce::StringArray PresetManager::getFactoryPresetNames() const
    {
        // "Init" comes first, which makes it index 0 of the full list and puts factory record k at
        // index k + 1.
        juce::StringArray names { "Init" };
        for (const auto& preset : factoryPresets())
            names.add (preset.name);
        return names;
    }

    bool PresetManager::isFactoryPreset (const juce::String& name) const
    {
        return getFactoryPresetNames().contains (name);
    }

    juce::File PresetManager::presetFolder() const
    {
        // The plain path, enough for listing and comparing; getUserPresetDirectory is the variant
        // that also creates the folder.
        return LibraryFolder::locate ("Presets");
    }

    juce::File PresetManager::getUserPresetDirectory() const
    {
        return LibraryFolder::created (presetFolder());
    }

    juce::File PresetManager::fileForPresetName (const juce::String& name) const
    {
        return PresetFiles::fileInFolder (getUserPresetDirectory(), name, fileExtension);
    }

    void PresetManager::rescanUserPresets()
    {
        // Guards userPresets, which getAllPresetNames and deleteUserPreset read under the same
        // lock.
        const juce::ScopedLock scope (patternManager.getLock());
        userPresets = LibraryFolder::listNames (presetFolder(), fileExtension);
    }

    // Holds the settings and a copy of the pattern, but not currentPreset: the processor adds that
    // name itself when it saves the host state.
    juce::ValueTree PresetManager::captureState() const
    {
        const juce::ScopedLock scope (patternManager.getLock());
        juce::ValueTree tree (treeType);
        tree.setProperty ("enabled", engine.enabled.load(), nullptr);
        tree.setProperty ("rate", engine.rate.load(), nullptr);
        tree.setProperty ("octaves", engine.octaves.load(), nullptr);
        tree.setProperty ("direction", engine.direction.load(), nullptr);
        // Widened to double because juce::var has no float constructor.
        tree.setProperty ("gate", (double) engine.gate.load(), nullptr);
        tree.setProperty ("swing", (double) engine.swing.load(), nullptr);
        tree.setProperty ("hold", engine.hold.load(), nullptr);
        tree.setProperty ("patternName", patternManager.currentPattern, nullptr);
        tree.appendChild (patternManager.capturePattern(), nullptr);
        return tree;
    }

    // Leaves currentPreset alone for a valid preset tree, so callers set the name afterwards.
    // Missing properties take the Init values, and numbers out of range are pulled to the nearest
    // limit: octaves 0 becomes 1, octaves 9 becomes 4.
    void PresetManager::applyState (const juce::ValueTree& tree)
    {
        const juce::ScopedLock scope (patternManager.getLock());
        if (! tree.isValid() || ! tree.hasType (treeType))
        {
            // resetToInit raises both callbacks itself, hence the early return.
            resetToInit();
            return;
        }

        engine.enabled.store ((bool) tree.getProperty ("enabled", true), std::memory_order_relaxed);
        engine.rate.store (juce::jlimit (0, numRates - 1, (int) tree.getProperty ("rate", 6)));
        engine.octaves.store (juce::jlimit (1, 4, (int) tree.getProperty ("octaves", 1)));
        engine.direction.store (juce::jlimit (0, numDirections - 1, (int) tree.getProperty ("direction", 0)));
        engine.gate.store (clampGate (tree.getProperty ("gate", 0.7)));
        engine.swing.store (clampSwing (tree.getProperty ("swing", 0.0)));
        engine.hold.store ((bool) tree.getProperty ("hold", false), std::memory_order_relaxed);

        const auto patternName = tree.getProperty ("patternName", "Default").toString();
        // Without a stored pattern copy the child is an invalid tree, the same as the {} that
        // resetToInit passes. The pattern comes before the callback so that listeners read
        // settings and steps that belong together.
        patternManager.ensureAndLoad (patternName, tree.getChildWithName (PatternManager::treeType));
        notify (&PresetManager::onStateApplied);
    }

    void PresetManager::writeInitSettings()
    {
        engine.enabled.store (true, std::memory_order_relaxed);
        engine.rate.store (6);
        engine.octaves.store (1);
        engine.direction.store (0);
        engine.gate.store (0.7f);
        engine.swing.store (0.0f);
        engine.hold.store (false, std::memory_order_relaxed);
    }

    void PresetManager::resetToInit()
    {
        const juce::ScopedLock scope (patternManager.getLock());
        // Pending pattern edits have to be flushed while the engine still holds them, before
        // ensureAndLoad replaces the steps.
        patternManager.flush();
        writeInitSettings();
        patternManager.ensureAndLoad ("Default", {});
        currentPreset = "Init";
        notify (&PresetManager::onPresetLoaded);
        notify (&PresetManager::onStateApplied);
    }

    // Expands the short texts to maxSteps entries: missing steps become off with one ratchet, and
    // every velocity is 0.800. "Ratchet Pulse" gives on "10111011" followed by zeros, and ratchets
    // "1,3,1,2,1,3,1,2" followed by ",1" for each further step. The on text has no separators,
    // while the other two lists use commas.
    juce::ValueTree PresetManager::patternOf (const FactoryPreset& preset)
    {
        const juce::String onText (preset.on), ratchetText (preset.ratchets);
        juce::String on, vels, ratchets;
        for (int i = 0; i < maxSteps; ++i)
        {
            on << (i < onText.length() && onText[i] == '1' ? "1" : "0");
            vels << (i > 0 ? "," : "") << "0.800";
            ratchets << (i > 0 ? "," : "") << juce::String (i < ratchetText.length() ? ratchetText.substring (i, i + 1).getIntValue() : 1);
        }

        juce::ValueTree tree (PatternManager::treeType);
        tree.setProperty ("name", preset.name, nullptr);
        tree.setProperty ("numSteps", preset.numSteps, nullptr);
        tree.setProperty ("on", on, nullptr);
        tree.setProperty ("vels", vels, nullptr);
        tree.setProperty ("ratchets", ratchets, nullptr);
        return tree;
    }

    // Names are tried as Init, then factory, then user file, so a factory name hides a user file
    // called the same. An unknown name or an unreadable file leaves the settings and currentPreset
    // as they were, though pending pattern edits have been flushed by then.
    void PresetManager::loadPreset (const juce::String& name)
    {
        const juce::ScopedLock scope (patternManager.getLock());
        patternManager.flush();

        if (name == "Init")
        {
            resetToInit();
            return;
        }

        for (const auto& preset : factoryPresets())
        {
            if (preset.name != name)
                continue;

            engine.enabled.store (true, std::memory_order_relaxed);
            engine.rate.store (juce::jlimit (0, numRates - 1, preset.rate));
            engine.octaves.store (juce::jlimit (1, 4, preset.octaves));
            engine.direction.store (juce::jlimit (0, numDirections - 1, preset.direction));
            engine.gate.store (clampGate (preset.gate));
            engine.swing.store (clampSwing (preset.swing));
            engine.hold.store (preset.hold, std::memory_order_relaxed);
            // The pattern is loaded under the preset's own name, so each factory preset has its
            // own entry in the pattern library.
            patternManager.ensureAndLoad (name, patternOf (preset));
            notify (&PresetManager::onStateApplied);
            currentPreset = name;
            notify (&PresetManager::onPresetLoaded);
            return;
        }

        const auto file = fileForPresetName (name);
        if (! file.existsAsFile())
            return;

        const auto xml = SafeXml::parseFile (file).xml;
        if (xml == nullptr)
            return;

        const auto tree = juce::ValueTree::fromXml (*xml);
        if (! tree.isValid())
            return;

        applyState (tree);
        currentPreset = name;
        notify (&PresetManager::onPresetLoaded);
    }

    juce::StringArray PresetManager::getAllPresetNames() const
    {
        const juce::ScopedLock scope (patternManager.getLock());
        auto names = getFactoryPresetNames();
        names.addArray (userPresets);
        return names;
    }

    int PresetManager::getCurrentIndex() const
    {
        const juce::ScopedLock scope (patternManager.getLock());
        // Gives -1 when the current name is not listed, for example after a host state names a
        // preset whose file is not in the folder.
        return getAllPresetNames().indexOf (currentPreset);
    }

    void PresetManager::loadPresetByIndex (int index)
    {
        const juce::ScopedLock scope (patternManager.getLock());
        const auto names = getAllPresetNames();
        // Ignores indexes outside the list, including the -1 of getCurrentIndex. With Init and
        // eight factory records, index 8 is "Held Chord Stab" and 9 the first user preset.
        if (index >= 0 && index < names.size())
            loadPreset (names[index]);
    }

    bool PresetManager::saveUserPreset (const juce::String& typedName)
    {
        const juce::ScopedLock scope (patternManager.getLock());
        const auto trimmed = typedName.trim();
        if (trimmed.isEmpty() || isFactoryPreset (trimmed))
            return false;

        // The converted name is used for both the file and currentPreset, so that the current name
        // can be found again in the list scanned from the folder.
        const auto name = PresetFiles::toPlainFileName (trimmed);
        patternManager.flush();
        const auto xml = captureState().createXml();
        const auto written = xml != nullptr && PresetFiles::writeXml (*xml, fileForPresetName (name)).wasOk();
        rescanUserPresets();
        // A failed write keeps the previous name; the list is rescanned and announced either way.
        if (written)
            currentPreset = name;
        notify (&PresetManager::onListChanged);
        return written;
    }

    bool PresetManager::deleteUserPreset (const juce::String& name)
    {
        const juce::ScopedLock scope (patternManager.getLock());
        // Only names found by the last scan are accepted.
        if (! userPresets.contains (name))
            return false;

        const auto file = fileForPresetName (name);
        // Deletes nothing but a direct child of the preset folder, whatever path the name led to.
        if (file.existsAsFile() && file.getParentDirectory() == presetFolder())
            file.deleteFile();
        rescanUserPresets();
        if (currentPreset == name)
            currentPreset = "Init";
        notify (&PresetManager::onListChanged);
        notify (&PresetManager::onPresetLoaded);
        return true;
    }
}
