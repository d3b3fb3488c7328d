/*
 * Keeps one current pattern in the engine and mirrors it to a file of the same name. Edits mark it
 * dirty and start a timer, and flush() writes them out. Operations that switch to another pattern
 * flush first, while currentPattern still names the old file, then change the steps and the name,
 * and notify listeners last. The name, the list and the dirty flag are shared state under a
 * re-entrant lock, so locked methods can call one another freely.
 */
#include "PatternManager.h"

#include "FiniteValues.h"
#include "LibraryFolder.h"
#include "NumberText.h"
#include "PresetFiles.h"
#include "SafeXml.h"

namespace RIF1
{
    namespace
    {
        // Empty fields matter because the position is the step number: "0.5,,0.7" gives three
        // entries, and 0.7 stays with the third step.
        juce::StringArray splitAtCommas (const juce::String& text)
        {
            juce::StringArray values;
            if (text.isEmpty())
                return values;
            values.addTokens (text, ",", {});   // keeps empty fields
            return values;
        }
    }

    // With no "Default" in the list, the default steps exist only in the engine until something
    // writes them.
    PatternManager::PatternManager (ArpEngine& engineToEdit) : engine (engineToEdit)
    {
        rescan();
        currentPattern = "Default";

        if (! patternNames.contains ("Default"))
        {
            engine.setDefaultPattern();
        }
        else if (! loadPatternFromDisk ("Default"))
        {
            // A damaged "Default" is left as it is; edits go to a name of their own.
            engine.setDefaultPattern();
            // The name "Default" is in the list here, so this gives "Default 1" or the next free
            // number.
            currentPattern = uniqueName ("Default");
        }
    }

    // The timer calls a virtual method of this class, so it has to be stopped before the object is
    // taken apart; a waiting edit is still written.
    PatternManager::~PatternManager()
    {
        stopTimer();
        flush();
        stopTimer();
    }

    juce::File PatternManager::patternFolder() const
    {
        return LibraryFolder::locate ("Patterns");
    }

    juce::File PatternManager::getPatternDirectory() const
    {
        return LibraryFolder::created (patternFolder());
    }

    juce::File PatternManager::fileFor (const juce::String& name) const
    {
        return PresetFiles::fileInFolder (getPatternDirectory(), name, fileExtension);
    }

    // Every name that becomes a new pattern passes through here before it is compared with the
    // list, so the comparison uses the form the file name will have.
    juce::String PatternManager::toPatternName (const juce::String& name)
    {
        const auto trimmed = name.trim();
        return trimmed.isEmpty() ? juce::String ("Default") : PresetFiles::toPlainFileName (trimmed);
    }

    void PatternManager::rescan()
    {
        const juce::ScopedLock scope (lock);
        patternNames = LibraryFolder::listNames (patternFolder(), fileExtension);
    }

    // Stores all maxSteps steps, also those beyond numSteps, so a shortened pattern gets its later
    // steps back when it is lengthened after a reload. On/off is one character per step, while
    // velocities and ratchets are comma lists, for example "101", "0.800,0.500,1.000" and "1,2,1"
    // for three steps.
    juce::ValueTree PatternManager::capturePattern() const
    {
        juce::String on, vels, ratchets;
        for (int i = 0; i < maxSteps; ++i)
        {
            const auto& step = engine.steps[(size_t) i];
            on << (step.isOn() ? "1" : "0");
            vels << (i > 0 ? "," : "") << juce::String (step.velocity(), 3);
            ratchets << (i > 0 ? "," : "") << juce::String (step.ratchetCount());
        }

        juce::ValueTree tree (treeType);
        const juce::ScopedLock scope (lock);
        tree.setProperty ("name", currentPattern, nullptr);
        tree.setProperty ("numSteps", engine.numSteps.load(), nullptr);
        tree.setProperty ("on", on, nullptr);
        tree.setProperty ("vels", vels, nullptr);
        tree.setProperty ("ratchets", ratchets, nullptr);
        return tree;
    }

    void PatternManager::applyPattern (const juce::ValueTree& tree)
    {
        // Callers use this branch on purpose: an invalid tree stands for the default pattern.
        if (! tree.isValid() || ! tree.hasType (treeType))
        {
            engine.setDefaultPattern();
            return;
        }

        engine.numSteps.store (juce::jlimit (1, maxSteps, (int) tree.getProperty ("numSteps", 8)));

        const auto on = tree.getProperty ("on", juce::String()).toString();
        const auto vels = splitAtCommas (tree.getProperty ("vels", juce::String()).toString());
        const auto ratchets = splitAtCommas (tree.getProperty ("ratchets", juce::String()).toString());

        // Goes through every step, so nothing of the previous pattern survives. A step the tree
        // has no data for becomes off with velocity 0.8 and one ratchet. Ratchet text is clamped:
        // "9" gives 4, and an empty field reads as 0 and gives 1.
        for (int i = 0; i < maxSteps; ++i)
        {
            auto& step = engine.steps[(size_t) i];
            const auto velocity = i < vels.size() ? (float) FiniteValues::limited (NumberText::toDouble (vels[i]), 0.05, 1.0, 0.8) : 0.8f;
            const auto ratchetCount = i < ratchets.size() ? juce::jlimit (1, 4, ratchets[i].getIntValue()) : 1;
            step.set (i < on.length() && on[i] == '1', velocity, ratchetCount);
        }
    }

    bool PatternManager::writeCurrentToDisk()
    {
        const juce::ScopedLock scope (lock);
        // An empty name can come from uniqueName() when no number is free; there is no file to
        // write then.
        if (currentPattern.isEmpty())
            return false;

        const auto xml = capturePattern().createXml();
        return xml != nullptr && PresetFiles::writeXml (*xml, fileFor (currentPattern)).wasOk();
    }

    bool PatternManager::loadPatternFromDisk (const juce::String& name)
    {
        const juce::ScopedLock scope (lock);
        const auto file = fileFor (name);
        if (! file.existsAsFile())
            return false;

        const auto xml = SafeXml::parseFile (file).xml;
        if (xml == nullptr)
            return false;

        const auto tree = juce::ValueTree::fromXml (*xml);
        if (! tree.isValid())
            return false;

        // The engine, the name and the flag change only after the file has been read and parsed,
        // so an early return leaves the current pattern as it was. The flag is cleared because the
        // steps now come from the file; callers must flush earlier edits beforehand.
        applyPattern (tree);
        currentPattern = name;
        dirty = false;
        return true;
    }

    void PatternManager::ensureAndLoad (const juce::String& name, const juce::ValueTree& tree)
    {
        const juce::ScopedLock scope (lock);
        flush();
        const auto patternName = toPatternName (name);

        // A pattern already in the library wins over the tree passed in, so the stored file is not
        // overwritten. The tree is used only for a name the list lacks.
        if (patternNames.contains (patternName))
        {
            loadPatternFromDisk (patternName);
            notify (&PatternManager::onPatternChanged);
            return;
        }

        applyPattern (tree.isValid() && tree.hasType (treeType) ? tree : juce::ValueTree());
        adoptNewCurrentPattern (patternName);
    }

    void PatternManager::adoptNewCurrentPattern (const juce::String& name)
    {
        // The name must be set before the write, which takes its file from it. A failed write
        // leaves the pattern dirty, so a later flush tries again. The rescan comes before the
        // notifications so that listeners find the new name in the list.
        currentPattern = name;
        dirty = ! writeCurrentToDisk();
        rescan();
        notify (&PatternManager::onPatternListChanged);
        notify (&PatternManager::onPatternChanged);
    }

    void PatternManager::loadPatternByIndex (int index)
    {
        const juce::ScopedLock scope (lock);
        if (index < 0 || index >= patternNames.size())
            return;

        flush();
        loadPatternFromDisk (patternNames[index]);
        // Sent even when the load failed, so that a combo already showing the chosen item returns
        // to the real current name.
        notify (&PatternManager::onPatternChanged);
    }

    juce::String PatternManager::uniqueName (const juce::String& base) const
    {
        const juce::ScopedLock scope (lock);
        if (! patternNames.contains (base))
            return base;

        // With "Bass" and "Bass 1" taken, the result is "Bass 2".
        for (int n = 1; n <= 9998; ++n)
        {
            const auto candidate = base + " " + juce::String (n);
            if (! patternNames.contains (candidate))
                return candidate;
        }
        return {};
    }

    void PatternManager::markDirty()
    {
        const juce::ScopedLock scope (lock);
        dirty = true;
        // Starting a running timer restarts its countdown, so a series of quick edits is written
        // once, after the last of them.
        startTimer (autosaveDelayMs);
    }

    void PatternManager::flush()
    {
        const juce::ScopedLock scope (lock);
        stopTimer();
        // After a failed write the timer stays stopped; the next edit or the next explicit flush
        // makes the new attempt.
        if (dirty && writeCurrentToDisk())
            dirty = false;
    }

    void PatternManager::timerCallback()
    {
        flush();
    }

    void PatternManager::ensureLibrary()
    {
        const juce::ScopedLock scope (lock);
        // An existing file is left alone, since another instance may have written it.
        if (currentPattern.isEmpty() || fileFor (currentPattern).existsAsFile())
            return;

        if (writeCurrentToDisk())
        {
            rescan();
            notify (&PatternManager::onPatternListChanged);
        }
    }

    void PatternManager::createPattern (const juce::String& name)
    {
        storeUnderFreeName (name, true);
    }

    void PatternManager::duplicatePattern (const juce::String& name)
    {
        storeUnderFreeName (name, false);
    }

    void PatternManager::storeUnderFreeName (const juce::String& name, bool withDefaultSteps)
    {
        const juce::ScopedLock scope (lock);
        // Saves waiting edits under the old name before the default steps replace them or the name
        // changes. For a duplicate, the engine's steps simply stay and are written again under the
        // new name.
        flush();
        const auto freeName = uniqueName (toPatternName (name));
        if (freeName.isEmpty())
            return;   // every numbered form is taken: nothing is overwritten

        if (withDefaultSteps)
            engine.setDefaultPattern();
        adoptNewCurrentPattern (freeName);
    }

    void PatternManager::deletePattern (const juce::String& name)
    {
        const juce::ScopedLock scope (lock);
        flush();

        const auto file = fileFor (name);
        // The parent check limits deletion to files directly inside the pattern folder.
        if (file.existsAsFile() && file.getParentDirectory() == patternFolder())
            file.deleteFile();
        rescan();

        if (currentPattern == name)
        {
            // The list was just rescanned, so index 0 is the first remaining pattern in natural
            // order. If it cannot be loaded, the default steps go under a free name, for example
            // "Default 1" when "Default" is still listed.
            if (patternNames.isEmpty() || ! loadPatternFromDisk (patternNames[0]))
            {
                engine.setDefaultPattern();
                currentPattern = uniqueName ("Default");
                dirty = ! writeCurrentToDisk();
                rescan();
            }
        }

        notify (&PatternManager::onPatternListChanged);
        notify (&PatternManager::onPatternChanged);
    }
}
