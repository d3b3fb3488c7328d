/*
 * Moves a whole kit between the live engine and sequencer, a ValueTree and an XML file on disk.
 * Saving captures the tree, writes it and only then rescans and renames. Loading parses the file,
 * hands the tree to applyState, which fills the pads and then the sequencer, and sets the name
 * last. The list of user kits is a cache that changes only on a rescan, so whatever alters the
 * folder must rescan before it announces a new list. Listeners are told after the state they will
 * read is in place, through notify.
 */
#include "PQ1PresetManager.h"

#include "FiniteValues.h"
#include "MessageThreadHold.h"
#include "NumberText.h"
#include "PresetFiles.h"
#include "SafeXml.h"

namespace PQ1
{
    namespace
    {
        // Used both to build a kit's path and to search the folder, so a saved kit is found again
        // by the next rescan.
        const juce::String kitExtension (".pq1preset");

        // Three decimals, so 0.8 becomes "0.800" and a velocity comes back from a kit to the
        // nearest thousandth.
        juce::String velocityText (float velocity) { return juce::String ((double) velocity, 3); }

        /** The file name of a path without its extension, for any path text. */
        juce::String baseNameOf (const juce::String& path)
        {
            // Works on the text alone, without building a juce::File, because the path may come
            // from a kit and need not be absolute. "/drums/kick.01.wav" gives "kick.01": only the
            // last dot counts. A path without a slash is taken whole.
            const auto name = path.fromLastOccurrenceOf ("/", false, false);
            return name.containsChar ('.') ? name.upToLastOccurrenceOf (".", false, false) : name;
        }
    }

    PresetManager::PresetManager (SamplerEngine& samplerEngine, SequencerState& sequencerState)
        : engine (samplerEngine), sequencer (sequencerState)
    {
        masterReference.getSharedPointer (this);   // made here, so other threads only read it
    }

    PresetManager::~PresetManager()
    {
        // A host may destroy the plug-in on its own thread while a call posted
        // to the message thread is about to run: it finds no manager.
        const MessageThreadHold hold;
        // From here on a WeakReference to this manager yields null, which is what the call posted
        // by notify tests before it touches a member.
        masterReference.clear();
    }

    juce::File PresetManager::getUserPresetDirectory() const
    {
        return PresetFiles::userPresetFolderLocation ("PQ-1");
    }

    juce::File PresetManager::fileForPresetName (const juce::String& name) const
    {
        // Load, save and delete all build their path here, so one name leads all three to the same
        // file.
        return PresetFiles::fileInFolder (getUserPresetDirectory(), PresetFiles::toPlainFileName (name), kitExtension);
    }

    juce::StringArray PresetManager::getAllPresetNames() const
    {
        // "Init" takes index 0 and the first user kit index 1. The user part comes from the cached
        // list, so the disk is not read here.
        auto names = getFactoryPresetNames();
        names.addArray (userPresetNames);
        return names;
    }

    void PresetManager::rescanUserPresets()
    {
        userPresetNames.clear();
        userPresetNames.minimiseStorageOverheads();
        // The list is emptied before the folder is looked at, so a folder that does not exist
        // leaves no user kits rather than stale ones.
        const auto folder = getUserPresetDirectory();
        if (! folder.isDirectory())
            return;
        for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*" + kitExtension))
            userPresetNames.add (file.getFileNameWithoutExtension());
        // The directory search promises no order. Natural sorting puts "Kit 2" before "Kit 10".
        userPresetNames.sortNatural();
    }

    int PresetManager::getCurrentIndex() const
    {
        // Gives -1 when the current name is not in the list, for example after its file was
        // removed by hand and the folder rescanned.
        return getAllPresetNames().indexOf (getCurrentPresetName());
    }

    void PresetManager::loadPresetByIndex (int index)
    {
        // One copy of the list serves both the range test and the lookup. An index of -1 or past
        // the end does nothing.
        const auto names = getAllPresetNames();
        if (juce::isPositiveAndBelow (index, names.size()))
            loadPreset (names[index]);
    }

    void PresetManager::loadPreset (const juce::String& name)
    {
        // Tested before any path is built, so "Init" is answered from code and not from a file.
        if (name == "Init")
        {
            resetToInit();
            return;
        }

        const auto file = fileForPresetName (name);
        if (! file.existsAsFile())
            return;
        // The file is fully parsed before anything is applied, so one that cannot be read leaves
        // the sounding kit alone.
        const auto xml = SafeXml::parseFile (file).xml;
        if (xml == nullptr)
            return;
        if (! applyState (juce::ValueTree::fromXml (*xml)))
            return;

        // applyState has already sent onKitChanged, so on the message thread its listener still
        // reads the previous name. A display of the name must follow onCurrentPresetChanged, sent
        // after the name is set.
        setCurrentPresetName (name);
        notify (&PresetManager::onCurrentPresetChanged);
    }

    void PresetManager::resetToInit()
    {
        for (int index = 0; index < SamplerEngine::numPads; ++index)
        {
            // Only raises a flag for the audio thread's next block. clearPadSample then detaches
            // the sample, and may wait briefly for a running block before it frees it.
            engine.stopPad (index);
            engine.clearPadSample (index);
            engine.pads[(size_t) index].resetSettings();
        }
        engine.masterGainDb.store (0.0f);
        // An empty tree is not a "Sequencer" node, so applySequencer stops right after restoring
        // the defaults.
        applySequencer ({});
        setCurrentPresetName ("Init");
        notify (&PresetManager::onCurrentPresetChanged);
        notify (&PresetManager::onKitChanged);
    }

    juce::Result PresetManager::saveUserKit (const juce::String& name)
    {
        // Trimming first makes a name of blanks count as empty.
        const auto trimmed = name.trim();
        if (trimmed.isEmpty())
            return juce::Result::fail ("A kit needs a name.");

        // The cleaned name, not the typed one, becomes current, because the rescan lists kits by
        // file name. "Kick/Snare" is stored and shown as "Kick_Snare"; keeping the typed form
        // would make getCurrentIndex return -1.
        const auto plainName = PresetFiles::toPlainFileName (trimmed);
        // Succeeds as well when the folder is already there.
        if (const auto created = getUserPresetDirectory().createDirectory(); created.failed())
            return created;

        const auto xml = captureState().createXml();
        if (xml == nullptr)
            return juce::Result::fail ("The kit could not be stored.");
        // A failed write returns here, before the name, the list or a listener is touched.
        if (const auto written = PresetFiles::writeXml (*xml, fileForPresetName (plainName)); written.failed())
            return written;

        // List and name are both brought up to date before the first callback, since a listener
        // may read either of them.
        rescanUserPresets();
        setCurrentPresetName (plainName);
        notify (&PresetManager::onPresetListChanged);
        notify (&PresetManager::onCurrentPresetChanged);
        return juce::Result::ok();
    }

    bool PresetManager::deleteUserKit (const juce::String& name)
    {
        const auto file = fileForPresetName (name);
        // deleteFile also reports success for a file that is not there, so existence is tested
        // separately to return false in that case.
        if (! file.existsAsFile() || ! file.deleteFile())
            return false;

        rescanUserPresets();
        // Only the name falls back; pads and sequencer keep the deleted kit's sound. The name must
        // match exactly as passed in.
        if (getCurrentPresetName() == name)
            setCurrentPresetName ("Init");
        notify (&PresetManager::onPresetListChanged);
        notify (&PresetManager::onCurrentPresetChanged);
        return true;
    }

    juce::String PresetManager::getCurrentPresetName() const
    {
        // The lock covers the copy of the string, which a host thread may be replacing at that
        // moment; the caller gets its own copy.
        const juce::ScopedLock lock (nameLock);
        return currentPresetName;
    }

    void PresetManager::setCurrentPresetName (const juce::String& name)
    {
        const juce::ScopedLock lock (nameLock);
        currentPresetName = name;
    }

    juce::ValueTree PresetManager::captureState() const
    {
        juce::ValueTree kit ("PQ1Kit");
        // Floats are widened to double because a juce::var has no float type. Each value is loaded
        // on its own, so a knob moved during the capture may or may not be included.
        kit.setProperty ("masterGainDb", (double) engine.masterGainDb.load(), nullptr);

        juce::ValueTree padsNode ("Pads");
        for (int index = 0; index < SamplerEngine::numPads; ++index)
        {
            const auto& pad = engine.pads[(size_t) index];
            // Path and name are plain strings, not atomics, so they are read through the engine's
            // locked copy. The path of a missing sample is in there too and is saved again.
            const auto view = engine.getPadView (index);
            juce::ValueTree node ("Pad");
            // displayName is written for information: applyState does not read it but derives the
            // name from the file path.
            node.setProperty ("index", index, nullptr)
                .setProperty ("filePath", view.filePath, nullptr)
                .setProperty ("displayName", view.displayName, nullptr)
                .setProperty ("gainDb", (double) pad.gainDb.load(), nullptr)
                .setProperty ("pan", (double) pad.pan.load(), nullptr)
                .setProperty ("pitchSemis", (double) pad.pitchSemis.load(), nullptr)
                .setProperty ("fineCents", (double) pad.fineCents.load(), nullptr)
                .setProperty ("attackMs", (double) pad.attackMs.load(), nullptr)
                .setProperty ("releaseMs", (double) pad.releaseMs.load(), nullptr)
                .setProperty ("startPos", (double) pad.startPos.load(), nullptr)
                .setProperty ("reverse", pad.reverse.load(), nullptr)
                .setProperty ("chokeGroup", pad.chokeGroup.load(), nullptr)
                .setProperty ("midiNote", pad.midiNote.load(), nullptr);
            padsNode.appendChild (node, nullptr);
        }
        kit.appendChild (padsNode, nullptr);

        juce::ValueTree sequencerNode ("Sequencer");
        sequencerNode.setProperty ("enabled", sequencer.enabled.load(), nullptr)
                     .setProperty ("sync", sequencer.sync.load(), nullptr)
                     .setProperty ("hold", sequencer.hold.load(), nullptr)
                     .setProperty ("rate", sequencer.rate.load(), nullptr)
                     .setProperty ("numSteps", sequencer.numSteps.load(), nullptr)
                     .setProperty ("swing", (double) sequencer.swing.load(), nullptr);
        for (int track = 0; track < 16; ++track)
        {
            juce::String mask, velocities;
            for (int step = 0; step < 16; ++step)
            {
                // Every step stores its velocity, switched off or not, so turning a step on later
                // brings back its level. With steps 0 and 4 on, the mask reads "1000100000000000".
                const auto& cell = sequencer.steps[(size_t) track][(size_t) step];
                mask << (cell.on.load() ? "1" : "0");
                if (step > 0)
                    velocities << ",";
                velocities << velocityText (cell.velocity.load());
            }
            juce::ValueTree trackNode ("Track");
            trackNode.setProperty ("pad", track, nullptr).setProperty ("mask", mask, nullptr).setProperty ("vels", velocities, nullptr);
            sequencerNode.appendChild (trackNode, nullptr);
        }
        kit.appendChild (sequencerNode, nullptr);
        return kit;
    }

    bool PresetManager::applyState (const juce::ValueTree& kit)
    {
        // Comes before the first store, which is what lets a false result mean that nothing
        // changed.
        if (! kit.isValid() || ! kit.hasType ("PQ1Kit"))
            return false;

        // Every number is limited to the range of its knob: a kit is a file anyone may send.
        using FiniteValues::limited;
        engine.masterGainDb.store (limited (kit.getProperty ("masterGainDb"), -24.0f, 12.0f, 0.0f));

        // Without a "Pads" child the loop runs zero times. Only pads with a node are touched, and
        // of two nodes with one index the later wins.
        const auto padsNode = kit.getChildWithName ("Pads");
        for (const auto& node : padsNode)
        {
            // The default of -1 fails the range test, so a node without an index is skipped
            // instead of landing on pad 0.
            const auto index = (int) node.getProperty ("index", -1);
            if (! juce::isPositiveAndBelow (index, SamplerEngine::numPads))
                continue;

            auto& pad = engine.pads[(size_t) index];
            // loadPadSample keeps the old sample when decoding fails, so the pad is emptied first;
            // otherwise the previous kit's sound would remain under the new settings.
            engine.clearPadSample (index);
            pad.gainDb = limited (node.getProperty ("gainDb"), -60.0f, 12.0f, 0.0f);
            pad.pan = limited (node.getProperty ("pan"), -1.0f, 1.0f, 0.0f);
            pad.pitchSemis = limited (node.getProperty ("pitchSemis"), -24.0f, 24.0f, 0.0f);
            pad.fineCents = limited (node.getProperty ("fineCents"), -100.0f, 100.0f, 0.0f);
            pad.attackMs = limited (node.getProperty ("attackMs"), 0.0f, 500.0f, 1.0f);
            pad.releaseMs = limited (node.getProperty ("releaseMs"), 5.0f, 4000.0f, 200.0f);
            pad.startPos = limited (node.getProperty ("startPos"), 0.0f, 0.99f, 0.0f);
            pad.reverse = (bool) node.getProperty ("reverse", false);
            // 0 here, and -1 for the note below, mean the pad has no value of its own and the
            // engine uses the one of its default slot.
            pad.chokeGroup = FiniteValues::limitedInt (node.getProperty ("chokeGroup"), 0, 16, 0);
            pad.midiNote = FiniteValues::limitedInt (node.getProperty ("midiNote"), -1, 127, -1);

            const auto path = node.getProperty ("filePath", juce::String()).toString();
            // A pad saved without a sample: its settings are applied and it stays empty.
            if (path.isEmpty())
                continue;

            // Only an absolute path of a regular file is opened; anything else counts as missing.
            const auto usable = juce::File::isAbsolutePath (path) && PresetFiles::isReadableRegularFile (juce::File (path), PadSample::maxFileBytes);
            if (usable)
            {
                engine.loadPadSample (index, juce::File (path));   // a file that does not decode leaves the pad cleared
            }
            else
            {
                // loadPadSample takes this lock itself, but here the strings are written directly
                // while an editor may be copying them. "/drums/snare.wav" shows as "snare
                // (missing)", and the kept path survives the next save.
                const juce::ScopedLock lock (engine.getPadLock());
                pad.filePath = path;
                pad.displayName = baseNameOf (path) + " (missing)";
            }
        }

        applySequencer (kit.getChildWithName ("Sequencer"));
        notify (&PresetManager::onKitChanged);
        return true;
    }

    void PresetManager::applySequencer (const juce::ValueTree& node)
    {
        // Defaults go in first, so a track, velocity or whole node that the tree lacks ends at its
        // default and not at the previous kit's value.
        sequencer.restoreDefaults();
        if (! node.isValid() || ! node.hasType ("Sequencer"))
            return;

        sequencer.enabled.store ((bool) node.getProperty ("enabled", false));
        sequencer.sync.store ((int) node.getProperty ("sync", 0));
        sequencer.hold.store ((int) node.getProperty ("hold", 0));
        // Limited because these come from a file: a rate of 9 becomes 5, a step count of 0 becomes
        // 1 and 40 becomes 16.
        sequencer.rate.store (juce::jlimit (0, 5, (int) node.getProperty ("rate", 3)));
        sequencer.numSteps.store (juce::jlimit (1, 16, (int) node.getProperty ("numSteps", 16)));
        sequencer.swing.store (FiniteValues::limited (node.getProperty ("swing"), 0.0f, 0.7f, 0.0f));

        for (const auto& trackNode : node)
        {
            if (! trackNode.hasType ("Track"))
                continue;
            const auto track = (int) trackNode.getProperty ("pad", -1);
            if (! juce::isPositiveAndBelow (track, 16))
                continue;

            const auto mask = trackNode.getProperty ("mask", juce::String()).toString();
            juce::StringArray tokens;
            // Empty entries keep their place: "0.5,,1" gives three tokens, so later velocities
            // stay on their own steps.
            tokens.addTokens (trackNode.getProperty ("vels", juce::String()).toString(), ",", "");

            for (int step = 0; step < 16; ++step)
            {
                auto& cell = sequencer.steps[(size_t) track][(size_t) step];
                // The length is tested first so that a short mask is not read past its end. "101"
                // switches on steps 0 and 2 and leaves 3 to 15 off.
                cell.on.store (mask.length() > step && mask[step] == '1');
                // Steps beyond the last token keep the velocity that restoreDefaults gave them.
                if (tokens.size() > step)
                {
                    cell.velocity.store (FiniteValues::limited ((float) NumberText::toDouble (tokens[step]), 0.05f, 1.0f, 0.8f));
                }
            }
        }
    }

    // Takes a pointer to the member rather than a copy of the function, so a posted call uses
    // whatever callback is set when it runs, and none if it was cleared meanwhile.
    void PresetManager::notify (std::function<void()> PresetManager::* callback)
    {
        if (juce::MessageManager::existsAndIsCurrentThread())
        {
            // Calling an empty std::function would throw, and a callback stays empty until
            // somebody sets it.
            if (this->*callback)
                (this->*callback)();
            return;
        }

        // The host's own thread: listeners touch components, so they hear of it on the message thread.
        juce::MessageManager::callAsync ([weakThis = juce::WeakReference<PresetManager> (this), callback]
        {
            if (weakThis != nullptr && (weakThis.get()->*callback))
                (weakThis.get()->*callback)();
        });
    }
}
