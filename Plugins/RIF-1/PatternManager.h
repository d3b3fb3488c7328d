#pragma once

#include "ArpEngine.h"
#include "MessageThreadNotifier.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <functional>

namespace RIF1
{
    /** The library of named step patterns shared by every RIF-1 instance
        (~/.config/RIF-1/Patterns): lists the files, reads a pattern into the
        engine, writes the engine's pattern back (debounced by a 500 ms timer
        after edits) and creates, duplicates and deletes patterns.

        Message thread, and the host's state calls: every operation holds
        getLock(), so the two never use the names and the list at once; the
        audio thread never touches the library. Construction only reads: the
        folder and the current pattern's file are created on first use
        (ensureLibrary, at the first prepareToPlay at the latest). */
    class PatternManager : public juce::Timer
    {
    public:
        explicit PatternManager (ArpEngine& engine);
        ~PatternManager() override;

        std::function<void()> onPatternListChanged;
        std::function<void()> onPatternChanged;

        ArpEngine& engine;
        juce::StringArray patternNames;
        juce::String currentPattern;
        bool dirty = false;

        static constexpr const char* fileExtension = ".rif1pattern";
        static constexpr const char* treeType = "RIF1Pattern";
        static constexpr int autosaveDelayMs = 500;

        /** userApplicationData/RIF-1/Patterns, created when missing. */
        juce::File getPatternDirectory() const;
        /** The folder's child for the name as a plain file name (never outside the folder). */
        juce::File fileFor (const juce::String& name) const;
        /** A name as the library stores it: trimmed, "Default" when blank, a plain file name. */
        static juce::String toPatternName (const juce::String& name);

        void rescan();
        juce::ValueTree capturePattern() const;
        void applyPattern (const juce::ValueTree& tree);
        /** Writes the engine's pattern to the current pattern's file; false when it failed. */
        bool writeCurrentToDisk();
        /** Reads the named file into the engine and makes it current. A file
            that cannot be read changes nothing and returns false, so it never
            becomes the name the library writes to. */
        bool loadPatternFromDisk (const juce::String& name);
        void ensureAndLoad (const juce::String& name, const juce::ValueTree& tree);
        void loadPatternByIndex (int index);
        /** The base, or the base with the first free number; empty when all are taken. */
        juce::String uniqueName (const juce::String& base) const;

        void markDirty();
        /** Stops the timer and writes a waiting edit; the edit stays waiting when the write fails. */
        void flush();
        void timerCallback() override;

        /** Creates the folder and the current pattern's file when they are missing. */
        void ensureLibrary();

        /** A new pattern with the default steps under a free form of the name. */
        void createPattern (const juce::String& name);
        /** The engine's pattern, waiting edits included, under a free form of the name. */
        void duplicatePattern (const juce::String& name);
        /** Deletes the named pattern's file; the current pattern moves to the
            first remaining one, or to a fresh "Default" when none remains. */
        void deletePattern (const juce::String& name);

        juce::CriticalSection& getLock() noexcept { return lock; }

    private:
        juce::File patternFolder() const;
        void adoptNewCurrentPattern (const juce::String& name);
        void storeUnderFreeName (const juce::String& name, bool withDefaultSteps);
        void notify (std::function<void()> PatternManager::* callback) { notifier.notify (*this, callback); }

        juce::CriticalSection lock;
        MessageThreadNotifier notifier;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PatternManager)
    };
}
