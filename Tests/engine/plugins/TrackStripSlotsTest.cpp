/*
 * Checks that the insert slots of a track's mixer strip survive being written to the tracks file
 * and applied to a reopened patch. The fixture wires a TrackIn to an AudioOut and binds both the
 * bridge and the output's strip to one track, and the tests then fill that strip. Slots travel as
 * an FXSlots element whose Slot children pair a slot index with a module index. The plug-ins
 * themselves live in the patch, so the patch has to be loaded before slots can be applied to it.
 */
#include "StripInsertFixture.h"

#include "engine/TrackIn.h"
#include "engine/TrackStripSlots.h"
#include "ui/arrangement/TrackNavigator.h"
#include "ui/patch/PatchDocument.h"

namespace
{
    /** The insert harness with an arrangement: a track played by a TrackIn
        that feeds an output strip, as a project has it. */
    class TrackStrips : public StripInserts
    {
    protected:
        void SetUp() override
        {
            // The navigator takes its editor from the base fixture, so the base set-up comes
            // first.
            StripInserts::SetUp();
            navigator.patchEditor = editor.get();
            // The factory is a singleton that outlives the test, so the earlier navigator is kept
            // for TearDown to put back; otherwise the factory would go on pointing to a destroyed
            // one.
            previousNavigator = std::exchange (PrefabFactory::getInstance()->trackNavigator, &navigator);
        }

        void TearDown() override
        {
            // The tracks go while the base fixture's panel and modules still exist, so the base
            // tear-down comes last.
            navigator.clearTracks();
            PrefabFactory::getInstance()->trackNavigator = previousNavigator;
            StripInserts::TearDown();
        }

        // Searches linearly because the catalogue is keyed by id, not by name. The first match
        // wins, and an unknown name gives null.
        static Module* fromCatalogue (const juce::String& name)
        {
            auto& catalogue = *PrefabFactory::getInstance();
            for (const auto& [id, prefab] : catalogue.prefabs)
                if (prefab.name == name)
                    return catalogue.getPrefab (id, 44100.0f, 512);
            return nullptr;
        }

        /** TrackIn -> AudioOut with the output's strip bound to a new track. */
        MasterChannelPanel& trackStrip (Track*& track)
        {
            auto* bridge = dynamic_cast<TrackIn*> (fromCatalogue ("Track In"));
            auto* output = dynamic_cast<AudioOut*> (fromCatalogue ("Audio out"));
            EXPECT_NE (bridge, nullptr);
            EXPECT_NE (output, nullptr);
            bridge->setBounds (0, 100, 120, 140);
            output->setBounds (600, 200, 120, 140);
            root().modules->push_back (bridge);
            root().modules->push_back (output);
            // Pins 2 and 3 of the bridge are its left and right audio outputs, and they feed the
            // output's pins 0 and 1 in the same order.
            ModuleUtils::addConnection (bridge, bridge->pins[2], output, output->pins[0], root().connections);
            ModuleUtils::addConnection (bridge, bridge->pins[3], output, output->pins[1], root().connections);
            // This has to happen before the strip is looked up, since the strip used below is
            // simply the last one in the panel.
            editor->configureAudioModule (output, editor.get());

            track = navigator.addTrack (Track::AUDIO, 44100.0);
            bridge->bindTrack (track);
            auto& strip = *panel->strips.back();
            strip.setTrack (track);
            return strip;
        }

        // Compares the track as well as the type, as a patch can hold several bridges. Null when
        // none plays the track.
        TrackIn* bridgeOf (const Track* track)
        {
            for (auto* module : *root().modules)
                if (auto* bridge = dynamic_cast<TrackIn*> (module); bridge != nullptr && bridge->getTrack() == track)
                    return bridge;
            return nullptr;
        }

        TrackNavigator navigator;
        TrackNavigator* previousNavigator = nullptr;
    };

    // A void var leaves its property out altogether, so a test can build a slot without an index
    // or a module index. A 0 is not void and is written.
    juce::ValueTree slotElement (const juce::var& index, const juce::var& moduleIndex)
    {
        juce::ValueTree slot ("Slot");
        if (! index.isVoid())
            slot.setProperty ("index", index, nullptr);
        if (! moduleIndex.isVoid())
            slot.setProperty ("moduleIndex", moduleIndex, nullptr);
        return slot;
    }
}

// Slots 1 and 3 are filled because only gaps can tell restored slots from the order of the cables:
// after reopening, the plug-ins are packed from slot 0 until bindStrips moves them back to 1 and
// 3.
TEST_F (TrackStrips, SlotsOfATrackStripComeBackFromTheTracksFileWithTheirGaps)
{
    Track* track = nullptr;
    auto& strip = trackStrip (track);
    strip.insertFX (1, gainName);
    strip.insertFX (3, gainName);
    const auto second = strip.getInsert (1)->index;
    const auto fourth = strip.getInsert (3)->index;
    navigator.addTrack (Track::AUDIO, 44100.0);   // no strip plays it

    const auto file = home().getChildFile ("tracks.wrk");
    ASSERT_TRUE (editor->saveFile (file).wasOk());

    // The arrangement writes one "Track" element per track; the mixer adds its slots.
    juce::ValueTree tracks ("Tracks");
    // One element per navigator track, in the same order: the first is for the strip's track, the
    // second for the track without a strip.
    tracks.appendChild (juce::ValueTree ("Track"), nullptr);
    tracks.appendChild (juce::ValueTree ("Track"), nullptr);
    TrackStripSlots::appendFXSlots (*panel, tracks, navigator.getTracks(), (int) root().modules->size());
    const auto tracksFile = home().getChildFile ("tracks_tracks.xml");
    ASSERT_TRUE (PatchDocument::writeXml (tracks, tracksFile).wasOk());

    const auto written = juce::parseXML (tracksFile);
    ASSERT_NE (written, nullptr);
    const auto* slots = written->getChildElement (0)->getChildByName ("FXSlots");
    ASSERT_NE (slots, nullptr);
    ASSERT_EQ (slots->getNumChildElements(), 2);
    EXPECT_EQ (slots->getChildElement (0)->getIntAttribute ("index"), 1);
    EXPECT_EQ (slots->getChildElement (0)->getStringAttribute ("moduleIndex"), juce::String (second));
    EXPECT_EQ (slots->getChildElement (1)->getIntAttribute ("index"), 3);
    EXPECT_EQ (slots->getChildElement (1)->getStringAttribute ("moduleIndex"), juce::String (fourth));
    EXPECT_EQ (written->getChildElement (1)->getChildByName ("FXSlots"), nullptr) << "a track without a strip";

    ASSERT_TRUE (editor->openFile (file).wasOk());

    // The cables alone give the two plug-ins in order, without their gaps.
    MasterChannelPanel* reopened = nullptr;
    // The strip is looked up again because openFile has replaced the patch the earlier reference
    // came from.
    for (auto* s : panel->strips)
        if (dynamic_cast<AudioOut*> (s->getModule()) != nullptr)
            reopened = s;
    ASSERT_NE (reopened, nullptr);
    ASSERT_NE (reopened->getInsert (0), nullptr);
    EXPECT_EQ (reopened->getInsert (3), nullptr);

    // The arrangement binds its tracks to the reopened bridges, then the mixer its strips.
    for (auto* module : *root().modules)
        if (auto* bridge = dynamic_cast<TrackIn*> (module))
            bridge->bindTrack (track);
    // Reads the file back instead of reusing the tree built above, so the indices arrive as text,
    // as they do from any XML file.
    const auto tree = juce::ValueTree::fromXml (*juce::parseXML (tracksFile));
    ASSERT_TRUE (TrackStripSlots::bindStrips (*panel, root(), tree).wasOk());

    EXPECT_EQ (reopened->getTrack(), track);
    EXPECT_EQ (reopened->getInsert (0), nullptr);
    ASSERT_NE (reopened->getInsert (1), nullptr);
    ASSERT_NE (reopened->getInsert (3), nullptr);
    EXPECT_EQ (reopened->getInsert (1)->index, second);
    EXPECT_EQ (reopened->getInsert (3)->index, fourth);
    EXPECT_EQ (track->inserts[1], reopened->getInsert (1));
    EXPECT_EQ (track->inserts[3], reopened->getInsert (3));
    // The edit buttons have to follow the plug-ins: slot 0 was filled from the cables before the
    // binding and is empty now.
    EXPECT_TRUE (reopened->slotEditButtons[3]->isVisible());
    EXPECT_FALSE (reopened->slotEditButtons[0]->isVisible());

    // Still the patch's own plug-ins, each once.
    EXPECT_EQ (std::count (root().modules->begin(), root().modules->end(), static_cast<Module*> (reopened->getInsert (3))), 1);
}

// Being the track's instrument changes what a plug-in in a slot means: createFXSlots skips it, and
// applyFXSlots makes its output pins the source of the chain instead of inserting it.
TEST_F (TrackStrips, TheInstrumentIsNotSavedAsAnInsertAndItsPinsFeedTheChain)
{
    Track* track = nullptr;
    auto& strip = trackStrip (track);
    strip.insertFX (0, gainName);
    strip.insertFX (2, gainName);
    auto* instrument = strip.getInsert (0);
    auto* effect = strip.getInsert (2);
    track->instrument = instrument;

    const auto saved = TrackStripSlots::createFXSlots (*panel, *track);
    ASSERT_EQ (saved.getNumChildren(), 1);
    EXPECT_EQ ((int) saved.getChild (0).getProperty ("index"), 2);

    // Built by hand with the instrument listed in slot 0, which createFXSlots would leave out, so
    // that reading is checked on its own.
    juce::ValueTree fxSlots ("FXSlots");
    fxSlots.appendChild (slotElement (0, instrument->index), nullptr);
    fxSlots.appendChild (slotElement (2, effect->index), nullptr);
    ASSERT_TRUE (TrackStripSlots::applyFXSlots (strip, fxSlots, root()).wasOk());

    const auto& chain = strip.getInsertChain();
    EXPECT_EQ (chain.sourceLeft, instrument);
    EXPECT_EQ (chain.sourceLeftPin, instrument->pins[2]);
    EXPECT_EQ (chain.sourceRightPin, instrument->pins[3]);
    EXPECT_EQ (track->inserts[0], nullptr) << "the instrument counts as an empty slot";
    EXPECT_EQ (strip.getInsert (0), nullptr) << "the instrument is no insert of the chain it feeds";
    EXPECT_EQ (track->inserts[2], effect);

    // A strip without inserts writes an empty element, not none.
    for (int k = 0; k < MasterChannelPanel::numInsertSlots; ++k)
        strip.removeFX (k);
    const auto empty = TrackStripSlots::createFXSlots (*panel, *track);
    EXPECT_TRUE (empty.isValid());
    EXPECT_EQ (empty.getNumChildren(), 0);
}

// A bad entry does not end the work: the failures are gathered into one message, and the good
// entries before and after them still take effect.
TEST_F (TrackStrips, DamagedSlotEntriesAreNamedAndLeftEmptyWhileTheRestApplies)
{
    Track* track = nullptr;
    auto& strip = trackStrip (track);
    strip.insertFX (0, gainName);
    strip.insertFX (2, gainName);
    const auto first = strip.getInsert (0)->index;
    const auto third = strip.getInsert (2)->index;
    const auto bridge = bridgeOf (track)->index;

    // The last member is the reason expected in the message, or null for an entry that has to be
    // accepted.
    struct Entry { juce::var index, moduleIndex; const char* named; };
    // The order matters. The first entry puts its plug-in into slot 3, which makes the ninth,
    // asking for the same one in slot 0, the duplicate. The tenth follows eight failures and must
    // still fill slot 2.
    const Entry entries[] = {
        { 3, first, nullptr },                                    // moved from slot 0 to 3
        { "x", first, "no insert slot 0 to 3" },                  // var would read "x" as slot 0
        { 4, first, "no insert slot 0 to 3" },
        { -1, first, "no insert slot 0 to 3" },
        { 1, {}, "no module index" },
        { 1, "12abc", "no module index" },
        { 1, bridge, "the module is no plug-in" },
        { 1, (juce::int64) 999999, "no such module in the patch" },
        { 0, first, "the plug-in already sits in another slot" },
        { 2, third, nullptr },
    };

    juce::ValueTree fxSlots ("FXSlots");
    for (const auto& e : entries)
        fxSlots.appendChild (slotElement (e.index, e.moduleIndex), nullptr);
    fxSlots.appendChild (juce::ValueTree ("Unknown"), nullptr);   // not a slot: passed over

    const auto result = TrackStripSlots::applyFXSlots (strip, fxSlots, root());
    ASSERT_TRUE (result.failed());
    const auto message = result.getErrorMessage();
    int position = 0;
    for (const auto& e : entries)
    {
        // The message counts elements from 1 in file order and does not use the slot index: the
        // entry with index -1 is reported as Slot 4. The bracket after the number keeps a search
        // for Slot 1 from finding Slot 10.
        ++position;
        const auto where = "Slot " + juce::String (position) + " (";
        const auto named = message.fromFirstOccurrenceOf (where, false, false).upToFirstOccurrenceOf (";", false, false);
        if (e.named != nullptr)
        {
            EXPECT_TRUE (message.contains (where) && named.contains (e.named)) << message << "\nentry " << position;
        }
        else
        {
            EXPECT_FALSE (message.contains (where)) << message;
        }
    }

    // Slot 0 held a plug-in before, but that one moved to slot 3 and the later claim on slot 0 was
    // refused. None of the four entries for slot 1 names a usable module.
    EXPECT_EQ (strip.getInsert (0), nullptr);
    EXPECT_EQ (strip.getInsert (1), nullptr);
    ASSERT_NE (strip.getInsert (2), nullptr);
    ASSERT_NE (strip.getInsert (3), nullptr);
    EXPECT_EQ (strip.getInsert (2)->index, third);
    EXPECT_EQ (strip.getInsert (3)->index, first);
    EXPECT_EQ (strip.getTrack(), track);
    EXPECT_EQ (track->inserts[3], strip.getInsert (3));

    // A master strip keeps its own inserts: the tracks file never fills it.
    auto* master = panel->getMasterStrip();
    // The master strip gets the same track and the same entries as the output strip, so a refusal
    // can only come from its being the master.
    master->setTrack (track);
    master->insertFX (1, gainName);
    auto* own = master->getInsert (1);
    EXPECT_TRUE (TrackStripSlots::applyFXSlots (*master, fxSlots, root()).failed());
    EXPECT_EQ (master->getInsert (1), own);
    EXPECT_EQ (master->getInsert (3), nullptr);
    // Unbinds the master strip before TearDown clears the track.
    master->setTrack (nullptr);
}
