/*
 * Exercises a PQ-1 kit as stored data: the exact tree a fresh one writes, what comes back from a
 * host state, and how damaged or extreme input is read. Kits enter either as a tree through the
 * preset manager's applyState or as a binary block through setStateInformation, and the results
 * are read from the engine's pads and the sequencer. Later tests cover user kits on disk, and
 * check that merely running the processor leaves the home folder empty.
 */
#include "PQ1Fixture.h"

#include "Plugins/Kit/HostileFiles.h"
#include "Support/SanitizerBuild.h"

#include <chrono>

namespace
{
    // Drops line breaks and the XML header, so a whole node can be compared with one string
    // literal, attribute order and number format included.
    juce::String singleLine (const juce::ValueTree& tree)
    {
        return tree.createXml()->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
    }

    // Goes through the call a host makes, so the block includes the binary header and the current
    // kit's name.
    juce::MemoryBlock stateOf (juce::AudioProcessor& processor)
    {
        juce::MemoryBlock state;
        processor.getStateInformation (state);
        return state;
    }
}

using PQ1Kit = PQ1Fixture;

// Pins the stored form itself: a renamed attribute, a new default or a different child order fails
// here even if saving and loading still agree with each other.
TEST_F (PQ1Kit, AFreshKitWritesItsExactTree)
{
    const auto kit = processor.presetManager.captureState();
    ASSERT_TRUE (kit.hasType ("PQ1Kit"));
    EXPECT_EQ ((double) kit.getProperty ("masterGainDb"), 0.0);
    ASSERT_EQ (kit.getNumChildren(), 2);

    const auto pads = kit.getChild (0);
    ASSERT_TRUE (pads.hasType ("Pads"));
    ASSERT_EQ (pads.getNumChildren(), 16);
    EXPECT_EQ (singleLine (pads.getChild (5)),
               "<Pad index=\"5\" filePath=\"\" displayName=\"\" gainDb=\"0.0\" pan=\"0.0\" pitchSemis=\"0.0\" fineCents=\"0.0\""
               " attackMs=\"1.0\" releaseMs=\"200.0\" startPos=\"0.0\" reverse=\"0\" chokeGroup=\"0\" midiNote=\"-1\"/>");

    const auto sequencer = kit.getChild (1);
    ASSERT_TRUE (sequencer.hasType ("Sequencer"));
    ASSERT_EQ (sequencer.getNumChildren(), 16);
    EXPECT_TRUE (singleLine (sequencer).startsWith ("<Sequencer enabled=\"0\" sync=\"0\" hold=\"0\" rate=\"3\" numSteps=\"16\" swing=\"0.0\">"));
    // The mask has one digit for each of the 16 steps, and the list one velocity for each.
    // Velocities are written with three decimals, so finer values are rounded by a save.
    EXPECT_EQ (singleLine (sequencer.getChild (15)),
               "<Track pad=\"15\" mask=\"0000000000000000\" vels=\"0.800,0.800,0.800,0.800,0.800,0.800,0.800,0.800,"
               "0.800,0.800,0.800,0.800,0.800,0.800,0.800,0.800\"/>");

    // The host state is the same tree with the current kit's name, as JUCE binary XML.
    const auto state = stateOf (processor);
    // JUCE's binary form is a four-byte mark, a four-byte length, the XML text and a closing zero
    // byte. The text therefore starts at byte 8 and is 9 bytes shorter than the block: a state of
    // 509 bytes holds 500 bytes of XML.
    const auto* bytes = static_cast<const char*> (state.getData());
    EXPECT_EQ (juce::String (bytes, 4), "VC2!");
    const auto xml = juce::parseXML (juce::String::fromUTF8 (bytes + 8, (int) state.getSize() - 9));
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("currentPreset"), "Init");
}

// Each value set below differs from its default, so a field that is lost on the way shows up as
// the default in the copy.
TEST_F (PQ1Kit, RoundTripsPadsSamplesAndTheSequencer)
{
    const auto sample = constantWav (0.4f, 2000);
    ASSERT_TRUE (processor.engine.loadPadSample (3, sample));
    auto& pad = processor.engine.pads[3];
    pad.gainDb = -3.5f;
    pad.pan = 0.25f;
    pad.pitchSemis = -2.0f;
    pad.reverse = true;
    pad.chokeGroup = 2;
    pad.midiNote = 60;
    processor.engine.masterGainDb = -6.0f;
    processor.sequencer.steps[2][7].on = true;
    // Has more decimals than the stored form keeps, so the copy is expected to hold 0.123.
    processor.sequencer.steps[2][7].velocity = 0.12345f;
    processor.sequencer.rate = 5;
    processor.sequencer.swing = 0.3f;
    processor.sequencer.numSteps = 12;
    processor.presetManager.setCurrentPresetName ("Groove");
    const auto state = stateOf (processor);

    // A second processor starts from the defaults, so what it holds afterwards came from the state
    // and not from earlier edits.
    PQ1AudioProcessor restored;
    restored.setStateInformation (state.getData(), (int) state.getSize());
    const auto& copy = restored.engine.pads[3];
    ASSERT_TRUE (copy.hasSample());   // decoded before setStateInformation returned
    EXPECT_EQ (copy.getSample()->sample.getNumSamples(), 2000);
    EXPECT_EQ (copy.filePath, sample.getFullPathName());
    EXPECT_FLOAT_EQ (copy.gainDb.load(), -3.5f);
    EXPECT_FLOAT_EQ (copy.pan.load(), 0.25f);
    EXPECT_TRUE (copy.reverse.load());
    EXPECT_EQ (copy.chokeGroup.load(), 2);
    // The note lookup has to follow the restored midiNote, not just the stored field.
    EXPECT_EQ (restored.engine.padForMidiNote (60), 3);
    EXPECT_FLOAT_EQ (restored.engine.masterGainDb.load(), -6.0f);
    EXPECT_TRUE (restored.sequencer.steps[2][7].on.load());
    EXPECT_FLOAT_EQ (restored.sequencer.steps[2][7].velocity.load(), 0.123f);
    EXPECT_EQ (restored.sequencer.rate.load(), 5);
    EXPECT_EQ (restored.sequencer.numSteps.load(), 12);
    EXPECT_EQ (restored.presetManager.getCurrentPresetName(), "Groove");
    // Also covers the values without a check of their own, such as pitchSemis and swing. The
    // rounding does no harm here: 0.12345 was already written as 0.123 in the first state, and
    // 0.123 is written the same way again.
    EXPECT_EQ (stateOf (restored), state);
}

// A sequencer node with missing, malformed or out-of-range values is still applied, with each
// value held to its range or given its default.
TEST_F (PQ1Kit, ReadsSequencerNodesLeniently)
{
    struct Case { const char* attributes; const char* trackAttributes; int rate, numSteps; float swing; std::vector<int> onSteps; std::vector<float> velocities; };
    // Numbers outside a range go to its nearest end: rate 9 becomes 5 and -2 becomes 0, numSteps 0
    // becomes 1 and 40 becomes 16, swing 0.9 becomes 0.7. In the velocity list 1.5 becomes 1,
    // while 0 and the unreadable word both end at 0.05. Entries past the end of a list get 0.8,
    // and steps past the end of a mask are off.
    const Case cases[] {
        { "rate=\"9\" numSteps=\"0\" swing=\"0.9\"", "mask=\"1000100010001000\"", 5, 1, 0.7f, { 0, 4, 8, 12 }, {} },
        { "rate=\"-2\" numSteps=\"40\" swing=\"-0.1\"", "mask=\"1\" vels=\"1.5,0,word\"", 0, 16, 0.0f, { 0 }, { 1.0f, 0.05f, 0.05f, 0.8f } },
        { "", "mask=\"\" vels=\"0.5\"", 3, 16, 0.0f, {}, { 0.5f, 0.8f } },
    };
    // The cases share one processor, so each must also undo the one before. The last case has no
    // attributes and an empty mask: rate has to return from 0 to 3, and step 0, switched on by the
    // second case, has to go off.
    for (const auto& testCase : cases)
    {
        // The extra child has a pad and a mask but is not a Track, so pad 3 must stay without
        // steps.
        const auto xml = juce::parseXML (juce::String ("<PQ1Kit><Sequencer ") + testCase.attributes + "><Track pad=\"2\" "
                                         + testCase.trackAttributes + "/><Other pad=\"3\" mask=\"1111\"/></Sequencer></PQ1Kit>");
        ASSERT_NE (xml, nullptr);
        ASSERT_TRUE (processor.presetManager.applyState (juce::ValueTree::fromXml (*xml)));
        EXPECT_EQ (processor.sequencer.rate.load(), testCase.rate) << testCase.attributes;
        EXPECT_EQ (processor.sequencer.numSteps.load(), testCase.numSteps) << testCase.attributes;
        EXPECT_FLOAT_EQ (processor.sequencer.swing.load(), testCase.swing) << testCase.attributes;
        for (int step = 0; step < 16; ++step)
        {
            const auto expectedOn = std::find (testCase.onSteps.begin(), testCase.onSteps.end(), step) != testCase.onSteps.end();
            EXPECT_EQ (processor.sequencer.steps[2][(size_t) step].on.load(), expectedOn) << step;
            EXPECT_FALSE (processor.sequencer.steps[3][(size_t) step].on.load());
        }
        // Compares just the velocities a case lists; the last listed one lies past the end of the
        // stored list where the default is expected.
        for (size_t step = 0; step < testCase.velocities.size(); ++step)
            EXPECT_FLOAT_EQ (processor.sequencer.steps[2][step].velocity.load(), testCase.velocities[step]) << step;
    }
}

// One unusable pad must not cost the user the rest of the kit, so bad and good entries are mixed
// in a single tree.
TEST_F (PQ1Kit, HostileKitsLoadQuicklyWithTheirBadPadsEmpty)
{
    // A directory whose name ends like a sample's: the path exists, but there is no file to open.
    const auto folder = home().getChildFile ("folder.wav");
    ASSERT_TRUE (folder.createDirectory().wasOk());
    const auto good = constantWav (0.3f, 500);

    // A header that claims four billion frames of a huge rate: the ten-second cap bounds what is read.
    const auto liar = home().getChildFile ("liar.wav");
    {
        juce::MemoryOutputStream out;
        // The data length of -8 reads as 4294967288 when taken as unsigned. At 4 bytes a frame
        // that is over a billion frames, so a buffer sized from the header alone would be
        // enormous.
        out.write ("RIFF", 4); out.writeInt (-1); out.write ("WAVEfmt ", 8); out.writeInt (16);
        out.writeShort (1); out.writeShort (2); out.writeInt (2000000000); out.writeInt (2000000000); out.writeShort (4); out.writeShort (16);
        out.write ("data", 4); out.writeInt (-8);
        // 100 values of 16 bits in two channels make 50 real frames, well under the limit checked
        // below.
        for (int i = 0; i < 100; ++i)
            out.writeShort ((short) (i * 100));
        ASSERT_TRUE (liar.replaceWithData (out.getData(), out.getDataSize()));
    }

    juce::ValueTree kit ("PQ1Kit");
    juce::ValueTree pads ("Pads");
    // Sets just the index and the path, leaving the other pad settings to their defaults.
    const auto addPad = [&pads] (int index, const juce::String& path)
    {
        juce::ValueTree pad ("Pad");
        pad.setProperty ("index", index, nullptr).setProperty ("filePath", path, nullptr);
        pads.appendChild (pad, nullptr);
    };
    addPad (0, "relative/kick.wav");
    addPad (1, folder.getFullPathName());
    addPad (2, "/nowhere/snare.wav");
    addPad (3, liar.getFullPathName());
    addPad (4, good.getFullPathName());
    // 16 and -1 lie just outside the pads 0 to 15. Both entries name a loadable file, so one that
    // landed on a pad from 5 up would show as a sample in the last loop.
    addPad (16, good.getFullPathName());
    addPad (-1, good.getFullPathName());
    kit.appendChild (pads, nullptr);

    const auto started = juce::Time::getMillisecondCounterHiRes();
    // Applying succeeds even though some pads cannot be filled; the failures are visible on the
    // pads themselves.
    ASSERT_TRUE (processor.presetManager.applyState (kit));
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - started, 2000.0);

    const auto& engine = processor.engine;
    EXPECT_FALSE (engine.pads[0].hasSample());
    // The name is made from the file name without its extension, so the user can see which sample
    // to look for.
    EXPECT_EQ (engine.pads[0].displayName, "kick (missing)");
    EXPECT_EQ (engine.pads[0].filePath, "relative/kick.wav");   // kept, so a later save writes it again
    EXPECT_FALSE (engine.pads[1].hasSample());
    EXPECT_EQ (engine.pads[2].displayName, "snare (missing)");
    // The file may be refused or loaded in part; both are accepted, and only a loaded sample has
    // its length checked.
    if (engine.pads[3].hasSample())
    {
        EXPECT_LE (engine.pads[3].getSample()->sample.getNumSamples(), 100);   // the frames the file really holds
    }
    EXPECT_TRUE (engine.pads[4].hasSample());
    for (int index = 5; index < 16; ++index)
        EXPECT_FALSE (engine.pads[(size_t) index].hasSample());
}

// Three paths that can each stall a loader: opening a FIFO to read waits for a writer, /dev/zero
// has no end, and the 600 MiB file takes long to read in full.
TEST_F (PQ1Kit, AStateWhosePadsNameAFifoOrADeviceLoadsPromptlyWithThosePadsEmpty)
{
    const auto fifo = home().getChildFile ("fifo.wav");
    ASSERT_TRUE (HostileFiles::makeFifo (fifo));
    const auto zero = home().getChildFile ("zero.wav");
    ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (zero, true));
    const auto large = home().getChildFile ("large.wav");
    ASSERT_TRUE (HostileFiles::makeLargeFile (large, (juce::int64) 600 * 1024 * 1024));
    const auto good = constantWav (0.3f, 500);

    // Written as text and packed into a state block, so the load takes the same route as a session
    // restored by a host.
    juce::String kit ("<PQ1Kit><Pads>");
    for (const auto& [index, file] : { std::pair { 0, fifo }, { 1, zero }, { 2, large }, { 3, good } })
        kit << "<Pad index=\"" << index << "\" filePath=\"" << file.getFullPathName() << "\"/>";
    kit << "</Pads></PQ1Kit>";
    const auto state = HostileFiles::stateBlock (kit);

    // Well under a second; a read stuck on the FIFO is let go at the bound and fails it.
    constexpr auto bound = std::chrono::seconds (20 * wirebank::test::timeScale);
    // Has to exist before the load begins, because the load runs on this thread and could not
    // release itself from a blocked read.
    const HostileFiles::FifoReleaser releaser ({ fifo }, bound);
    const auto started = std::chrono::steady_clock::now();
    processor.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_LT (std::chrono::duration<double> (std::chrono::steady_clock::now() - started).count(), (double) bound.count()) << "seconds to load";

    for (int index = 0; index < 3; ++index)
    {
        EXPECT_FALSE (processor.engine.pads[(size_t) index].hasSample()) << index;
        EXPECT_TRUE (processor.engine.pads[(size_t) index].displayName.endsWith ("(missing)")) << index;
    }
    // This pad comes after the three bad ones, so its sample shows that loading went on past them.
    EXPECT_TRUE (processor.engine.pads[3].hasSample());
}

// Gives one extreme value to nearly all numeric settings at once, then plays the pad to see that
// the audio stays finite.
TEST_F (PQ1Kit, NonFiniteAndHugeSettingsAreHeldToTheKnobsRanges)
{
    const auto good = constantWav (0.5f, 44100);
    struct SettingCase { const char* stored; float gainDb, pan, pitch, start, master; };
    // Values that are not finite fall back to 0, while finite ones go to the nearest end of the
    // range. 1e308 is finite as a double but infinite as a float, so finiteness has to be judged
    // before narrowing; judged afterwards it would look like the inf case, which expects 0 and not
    // 12.
    const SettingCase cases[] {
        { "nan", 0.0f, 0.0f, 0.0f, 0.0f, 0.0f },       { "inf", 0.0f, 0.0f, 0.0f, 0.0f, 0.0f },
        { "-inf", 0.0f, 0.0f, 0.0f, 0.0f, 0.0f },      { "1e308", 12.0f, 1.0f, 24.0f, 0.99f, 12.0f },
        { "-1e308", -60.0f, -1.0f, -24.0f, 0.0f, -24.0f }, { "65536", 12.0f, 1.0f, 24.0f, 0.99f, 12.0f },
    };

    for (const auto& c : cases)
    {
        juce::String kit;
        kit << "<PQ1Kit masterGainDb=\"" << c.stored << "\"><Pads><Pad index=\"0\" filePath=\"" << good.getFullPathName() << "\"";
        for (const auto* setting : { "gainDb", "pan", "pitchSemis", "fineCents", "attackMs", "releaseMs", "startPos", "chokeGroup", "midiNote" })
            kit << " " << setting << "=\"" << c.stored << "\"";
        kit << "/></Pads><Sequencer swing=\"" << c.stored << "\"/></PQ1Kit>";
        const auto state = HostileFiles::stateBlock (kit);
        processor.setStateInformation (state.getData(), (int) state.getSize());

        const auto& pad = processor.engine.pads[0];
        EXPECT_FLOAT_EQ (pad.gainDb.load(), c.gainDb) << c.stored;
        EXPECT_FLOAT_EQ (pad.pan.load(), c.pan) << c.stored;
        EXPECT_FLOAT_EQ (pad.pitchSemis.load(), c.pitch) << c.stored;
        EXPECT_FLOAT_EQ (pad.startPos.load(), c.start) << c.stored;
        EXPECT_FLOAT_EQ (processor.engine.masterGainDb.load(), c.master) << c.stored;
        // The exact limits of these two are not pinned here, only that no infinity or NaN gets
        // through.
        EXPECT_TRUE (std::isfinite (pad.attackMs.load()) && std::isfinite (pad.releaseMs.load())) << c.stored;
        EXPECT_TRUE (pad.midiNote.load() >= -1 && pad.midiNote.load() <= 127) << c.stored;

        processor.prepareToPlay (44100.0, 512);
        // The stored midiNote may have moved pad 0 away from note 36. If pad 0 still answers to
        // 36, that note is played, otherwise the pad's own one, with -1 raised to 0 because a MIDI
        // note cannot be negative.
        const auto played = play (512, noteOn (processor.engine.padForMidiNote (36) == 0 ? 36 : juce::jmax (0, pad.midiNote.load()), 127));
        for (int channel = 0; channel < played.getNumChannels(); ++channel)
            for (int i = 0; i < played.getNumSamples(); ++i)
                ASSERT_TRUE (std::isfinite (played.getSample (channel, i))) << c.stored;
    }
}

// A state that is not a PQ-1 kit must be ignored as a whole, with no part of it applied.
TEST_F (PQ1Kit, AnotherPluginsTreeChangesNothing)
{
    processor.presetManager.setCurrentPresetName ("Mine");
    processor.engine.masterGainDb = -4.0f;
    const auto before = stateOf (processor);

    juce::XmlElement foreign ("TK1State");
    // Uses an attribute that PQ-1 also reads, so taking it without checking the tree's type would
    // replace the name set above.
    foreign.setAttribute ("currentPreset", "Elsewhere");
    juce::MemoryBlock blob;
    juce::AudioProcessor::copyXmlToBinary (foreign, blob);
    processor.setStateInformation (blob.getData(), (int) blob.getSize());
    // A valid mark and a length of 5, followed by an unfinished element and its closing zero. The
    // first call passes the 8 header bytes alone, the second all 11, so the length promises more
    // than is there.
    const char garbage[] = "VC2!\x05\x00\x00\x00<a";
    processor.setStateInformation (garbage, 8);
    processor.setStateInformation (garbage, (int) sizeof (garbage));
    // One comparison covers all three attempts, since a change made by an earlier one would still
    // be present.
    EXPECT_EQ (stateOf (processor), before);
}

TEST_F (PQ1Kit, UserKitsSaveListLoadAndDelete)
{
    auto& manager = processor.presetManager;
    EXPECT_EQ (manager.getAllPresetNames(), juce::StringArray { "Init" });
    EXPECT_EQ (manager.getCurrentIndex(), 0);
    EXPECT_FALSE (manager.getUserPresetDirectory().exists());   // nothing written until a save
    // Factory names match exactly: a different case or a trailing space makes another name.
    EXPECT_FALSE (manager.isFactoryPreset ("init"));
    EXPECT_FALSE (manager.isFactoryPreset ("Init "));

    processor.engine.masterGainDb = -2.0f;
    // Saved out of order and in mixed case, to show that the list is sorted with numbers compared
    // by value and case ignored. A plain text sort would put 10 before 2.
    for (const auto* name : { "Kit 2", "kit 10", "Kit 1", "../Escape" })
        ASSERT_TRUE (manager.saveUserKit (name).wasOk()) << name;
    EXPECT_TRUE (manager.userPresetNames.contains ("Kit 1"));
    EXPECT_EQ (manager.userPresetNames.indexOf ("Kit 1") + 1, manager.userPresetNames.indexOf ("Kit 2"));
    EXPECT_EQ (manager.userPresetNames.indexOf ("Kit 2") + 1, manager.userPresetNames.indexOf ("kit 10"));
    // The slash becomes an underscore, so the name stays a file name inside the kit folder and
    // cannot lead to its parent.
    EXPECT_FALSE (manager.getUserPresetDirectory().getSiblingFile ("Escape.pq1preset").exists());
    EXPECT_TRUE (manager.userPresetNames.contains (".._Escape"));

    std::vector<std::string> calls;
    manager.onKitChanged = [&calls] { calls.push_back ("kit"); };
    manager.onCurrentPresetChanged = [&calls] { calls.push_back ("name"); };
    manager.loadPreset ("Init");
    // Init announces its name before the kit, and a user kit does so the other way round, as
    // checked below. Listeners that read one while handling the other depend on this order.
    EXPECT_EQ (calls, (std::vector<std::string> { "name", "kit" }));
    EXPECT_FLOAT_EQ (processor.engine.masterGainDb.load(), 0.0f);

    calls.clear();
    manager.loadPreset ("Kit 1");
    EXPECT_EQ (calls, (std::vector<std::string> { "kit", "name" }));
    EXPECT_FLOAT_EQ (processor.engine.masterGainDb.load(), -2.0f);
    EXPECT_EQ (manager.getCurrentPresetName(), "Kit 1");

    // The two indices just outside the list and an unknown name leave the current kit alone.
    manager.loadPresetByIndex (-1);
    manager.loadPresetByIndex (manager.getAllPresetNames().size());
    manager.loadPreset ("Nowhere");
    EXPECT_EQ (manager.getCurrentPresetName(), "Kit 1");

    EXPECT_TRUE (manager.deleteUserKit ("Kit 1"));
    // The deleted kit was the current one, so the name falls back to Init.
    EXPECT_EQ (manager.getCurrentPresetName(), "Init");
    EXPECT_FALSE (manager.userPresetNames.contains ("Kit 1"));

    // A folder that cannot take files: the failure is reported and the name stays.
    ASSERT_TRUE (manager.getUserPresetDirectory().deleteRecursively());
    ASSERT_TRUE (manager.getUserPresetDirectory().replaceWithText ("not a folder"));
    EXPECT_TRUE (manager.saveUserKit ("Lost").failed());
    EXPECT_EQ (manager.getCurrentPresetName(), "Init");
}

TEST_F (PQ1Kit, ConstructingPreparingAndPlayingWritesNothing)
{
    {
        // Lives in a scope of its own so that its destructor has run before the folder is listed;
        // a file written on shutdown would count too.
        PQ1AudioProcessor fresh;
        fresh.prepareToPlay (48000.0, 256);
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 36, (juce::uint8) 100), 0);
        fresh.processBlock (buffer, midi);
        stateOf (fresh);
        fresh.presetManager.loadPreset ("Init");
    }
    EXPECT_EQ (listHomeContents(), "");
}
