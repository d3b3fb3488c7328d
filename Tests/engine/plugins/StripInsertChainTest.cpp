/*
 * Exercises the four insert slots of the mixer's strips: wiring, sound, saving and editing while
 * audio runs. Inserts on an output strip are modules of the patch, cabled between the output and
 * its source, whereas the master's stay outside the patch and are stored as a list of slots. The
 * tests follow this split: feeds checks cables, and chainGain runs blocks through a master or bus
 * chain and measures the level. The last test shares the panel and a track with a second thread,
 * guarded by the engine lock.
 */
#include "StripInsertFixture.h"
#include "Support/SanitizerBuild.h"

#include <atomic>
#include <thread>

TEST_F (StripInserts, OutputChainIsWiredInSeriesAndComesApartAgain)
{
    StereoSource* source = nullptr;
    AudioOut* output = nullptr;
    auto& strip = outputStrip (source, output);

    // Slots 0 and 1 are still empty, so the insert must connect straight to the source. Pins 0 and
    // 1 are its inputs, 2 and 3 its outputs.
    strip.insertFX (2, gainName);
    auto* third = strip.getInsert (2);
    ASSERT_NE (third, nullptr);
    ASSERT_NE (third->instance, nullptr);
    EXPECT_TRUE (feeds (third->pins[0], source->pins[0]));
    EXPECT_TRUE (feeds (third->pins[1], source->pins[1]));
    EXPECT_TRUE (feeds (output->pins[0], third->pins[2]));
    EXPECT_TRUE (feeds (output->pins[1], third->pins[3]));
    // 3/5 of the way from the source's right edge to the output, less half the width.
    EXPECT_EQ (third->getX(), 120 + (600 - 120) * 3 / 5 - third->getWidth() / 2);
    // In numbers: 480 * 3 / 5 = 288 puts the insert's centre at x = 408, and 100 * 3 / 5 = 60 puts
    // its top at y = 160.
    EXPECT_EQ (third->getY(), 100 + (200 - 100) * 3 / 5);
    EXPECT_TRUE (strip.slotEditButtons[2]->isVisible());
    EXPECT_FALSE (strip.slotEditButtons[0]->isVisible());

    // Filled after slot 2, yet they must run before it: the slot number sets the order of the
    // chain, not the order of insertion.
    strip.insertFX (0, gainName);
    strip.insertFX (1, gainName);
    auto* first = strip.getInsert (0);
    auto* second = strip.getInsert (1);
    EXPECT_TRUE (feeds (first->pins[0], source->pins[0]));
    EXPECT_TRUE (feeds (second->pins[0], first->pins[2]));
    EXPECT_TRUE (feeds (third->pins[1], second->pins[3]));
    EXPECT_TRUE (feeds (output->pins[0], third->pins[2]));

    // The middle one goes: its neighbours are joined directly, and it leaves the patch.
    strip.removeFX (1);
    EXPECT_EQ (strip.getInsert (1), nullptr);
    EXPECT_TRUE (feeds (third->pins[0], first->pins[2]));
    EXPECT_TRUE (feeds (third->pins[1], first->pins[3]));
    // After removeFX the pointer serves just as a value to search for and must not be followed.
    // The cast gives std::count the element type of the list.
    EXPECT_EQ (std::count (root().modules->begin(), root().modules->end(), static_cast<Module*> (second)), 0);

    strip.removeFX (0);
    strip.removeFX (2);
    EXPECT_TRUE (feeds (output->pins[0], source->pins[0]));
    EXPECT_TRUE (feeds (output->pins[1], source->pins[1]));
    // With the last insert gone the chain also forgets its remembered source. What remains is the
    // two original cables and the two modules at their ends.
    EXPECT_EQ (strip.getInsertChain().sourceLeft, nullptr);
    EXPECT_EQ (root().connections->size(), 2u);
    EXPECT_EQ (root().modules->size(), 2u);
}

TEST_F (StripInserts, AnOutputWithoutCableKeepsItsInsertUnwiredAndInputsTakeNone)
{
    auto* output = new AudioOut();
    output->configurePins();
    output->setBounds (600, 200, 120, 140);
    root().modules->push_back (output);
    // Gives the output its strip, which is why the panel's last strip is fetched right after it.
    editor->configureAudioModule (output, editor.get());
    auto& strip = *panel->strips.back();

    strip.insertFX (0, gainName);
    ASSERT_NE (strip.getInsert (0), nullptr);
    // With no source to place it against, the insert goes to the left of the output, leaving a gap
    // of 20.
    EXPECT_EQ (strip.getInsert (0)->getX(), 600 - (strip.getInsert (0)->getWidth() + 20));
    EXPECT_TRUE (output->pins[0]->connections.empty());
    EXPECT_TRUE (strip.getInsert (0)->pins[0]->connections.empty());

    const int inputId = panel->addChannel ("In 1", Mixer::Channel::inputs);
    // The panel now holds two strips, so the one with the returned id is either the first or the
    // last.
    auto* inputStrip = panel->strips.front()->id == inputId ? panel->strips.front() : panel->strips.back();
    inputStrip->insertFX (0, gainName);
    EXPECT_EQ (inputStrip->getInsert (0), nullptr);
}

TEST_F (StripInserts, MasterAndBusChainsRunOutsideThePatchInSlotOrder)
{
    auto* master = panel->getMasterStrip();
    master->insertFX (1, gainName);
    master->insertFX (3, gainName);
    ASSERT_NE (master->getInsert (3), nullptr);
    EXPECT_EQ (root().modules->size(), 0u);

    const auto chain = [&]
    {
        juce::ValueTree tree ("MasterFXChain");
        // Slots 0 and 2 are left out, so the chain has gaps that saving and restoring must keep.
        for (int index : { 1, 3 })
            tree.appendChild (juce::ValueTree ("Slot", { { "index", index }, { "plugin", gainName }, { "program", 1 } }), nullptr);
        return tree;
    }();
    // Slots 1 and 3 are already filled, so this replaces the inserts there. Each halves the level,
    // giving 0.5 * 0.5 = 0.25.
    master->applyFXChainState (chain);
    EXPECT_NEAR (chainGain (*master), 0.25f, 1.0e-3f);   // two "Half" programs in series

    const auto saved = master->getFXChainState();
    // Empty slots are not written, so two children are expected, in slot order and with their own
    // index.
    ASSERT_EQ (saved.getNumChildren(), 2);
    EXPECT_EQ ((int) saved.getChild (0).getProperty ("index"), 1);
    EXPECT_EQ ((int) saved.getChild (1).getProperty ("index"), 3);
    EXPECT_EQ ((int) saved.getChild (1).getProperty ("program"), 1);
    EXPECT_EQ (saved.getChild (0).getProperty ("plugin").toString(), gainName);
    EXPECT_TRUE (saved.getChild (0).getProperty ("state").toString().isNotEmpty());

    // A bus strip's chain goes with its strip.
    auto* bus = new BusOut();
    bus->configurePins();
    root().modules->push_back (bus);
    editor->configureAudioModule (bus, editor.get());
    auto& busStrip = *panel->strips.back();
    busStrip.insertFX (0, gainName);
    // A fresh insert starts on program 0, which leaves the level unchanged.
    EXPECT_NEAR (chainGain (busStrip), 1.0f, 1.0e-3f);   // "Unity"
    panel->removeChannel (busStrip.id);
    // The master strip is not among panel->strips, so the list is empty although the master still
    // has its inserts.
    EXPECT_TRUE (panel->strips.empty());
}

TEST_F (StripInserts, CraftedChainElementsAreSkippedOrBoundedAndNothingIsLeft)
{
    auto* master = panel->getMasterStrip();
    juce::ValueTree chain ("MasterFXChain");
    // Sets just the properties it is given, so an element can lack its index or its plug-in
    // altogether.
    const auto slot = [&chain] (juce::NamedValueSet properties)
    {
        juce::ValueTree element ("Slot");
        for (const auto& p : properties)
            element.setProperty (p.name, p.value, nullptr);
        chain.appendChild (element, nullptr);
    };

    // Valid indices run from 0 to 3, so these two fall just outside at either end.
    slot ({ { "index", -1 }, { "plugin", gainName } });
    slot ({ { "index", 4 }, { "plugin", gainName } });
    slot ({ { "index", 0 } });                                              // no plug-in
    slot ({ { "plugin", gainName } });                                      // no index
    slot ({ { "index", 1 }, { "plugin", gainName }, { "program", 3 } });    // beyond the three programs
    slot ({ { "index", 2 }, { "plugin", "No Such Plugin" } });              // unknown: kept by name
    slot ({ { "index", 3 }, { "plugin", gainName }, { "state", "%%% not base64" } });
    slot ({ { "index", 3 }, { "plugin", gainName }, { "program", 2 } });    // the same slot again

    master->applyFXChainState (chain);

    // Also shows that the element without an index was dropped: a missing property converts to 0
    // and would otherwise have landed in this slot.
    EXPECT_EQ (master->getInsert (0), nullptr);
    ASSERT_NE (master->getInsert (1), nullptr);
    // The module remembers the requested program 3, while the instance, whose programs are 0 to 2,
    // stays on 0.
    EXPECT_EQ (master->getInsert (1)->currentProgram, 3);
    EXPECT_EQ (master->getInsert (1)->instance->getCurrentProgram(), 0);
    ASSERT_NE (master->getInsert (2), nullptr);
    // An insert can exist without an instance, so code that walks the slots has to check for both.
    EXPECT_EQ (master->getInsert (2)->instance, nullptr);
    EXPECT_EQ (master->getInsert (2)->getPluginName(), "No Such Plugin");
    ASSERT_NE (master->getInsert (3), nullptr);
    // The later element for slot 3 wins over the one with the unreadable state.
    EXPECT_EQ (master->getInsert (3)->instance->getCurrentProgram(), 2);

    // The whole chain goes with removeFX; the overwritten slot 3 left nothing behind
    // (AddressSanitizer's leak check covers what a count cannot).
    for (int k = 0; k < MasterChannelPanel::numInsertSlots; ++k)
        master->removeFX (k);
    // The removal above also went over the empty slot 0 and over slot 2, which has no instance;
    // both must be accepted.
    for (int k = 0; k < MasterChannelPanel::numInsertSlots; ++k)
        EXPECT_EQ (master->getInsert (k), nullptr);
}

TEST_F (StripInserts, ChainsSurviveASavedAndReopenedPatch)
{
    StereoSource* source = nullptr;
    AudioOut* output = nullptr;
    auto& strip = outputStrip (source, output);
    // Slot 0 is left empty on purpose, to show below what happens to the gap.
    strip.insertFX (1, gainName);
    strip.insertFX (2, gainName);

    panel->getMasterStrip()->insertFX (0, gainName);
    panel->getMasterStrip()->getInsert (0)->instance->setCurrentProgram (1);

    auto* bus = dynamic_cast<BusOut*> (PrefabFactory::getInstance()->getPrefab (busOutId, 44100.0f, 512));
    ASSERT_NE (bus, nullptr);
    root().modules->push_back (bus);
    editor->configureAudioModule (bus, editor.get());
    panel->strips.back()->insertFX (3, gainName);
    // The index is what identifies this bus after reopening; pointers from before openFile are not
    // used again.
    const auto busIndex = bus->index;

    const auto file = home().getChildFile ("chains.wrk");
    ASSERT_TRUE (editor->saveFile (file).wasOk());
    const auto xml = juce::parseXML (file);
    ASSERT_NE (xml, nullptr);
    ASSERT_NE (xml->getChildByName ("MasterFXChain"), nullptr);
    ASSERT_NE (xml->getChildByName ("BusFXChains"), nullptr);

    ASSERT_TRUE (editor->openFile (file).wasOk());

    auto* master = panel->getMasterStrip();
    ASSERT_NE (master->getInsert (0), nullptr);
    EXPECT_EQ (master->getInsert (0)->instance->getCurrentProgram(), 1);
    EXPECT_NEAR (chainGain (*master), 0.5f, 1.0e-3f);

    MasterChannelPanel* reopenedOut = nullptr;
    MasterChannelPanel* reopenedBus = nullptr;
    for (auto* s : panel->strips)
    {
        if (dynamic_cast<AudioOut*> (s->getModule()) != nullptr)
            reopenedOut = s;
        if (auto* b = dynamic_cast<BusOut*> (s->getModule()); b != nullptr && b->index == busIndex)
            reopenedBus = s;
    }

    ASSERT_NE (reopenedOut, nullptr);
    EXPECT_NE (reopenedOut->getInsert (0), nullptr);   // found again from the cables, in order
    EXPECT_NE (reopenedOut->getInsert (1), nullptr);
    // Slots 1 and 2 come back as 0 and 1: cables record the order of the inserts but not their
    // slot numbers.
    EXPECT_EQ (reopenedOut->getInsert (2), nullptr);
    ASSERT_NE (reopenedBus, nullptr);
    // The bus chain keeps its gap and returns in slot 3, unlike the output's chain.
    EXPECT_NE (reopenedBus->getInsert (3), nullptr);
}

TEST_F (StripInserts, BlocksRunWhileTheMessageThreadEditsChainsStripsAndSends)
{
    auto* master = panel->getMasterStrip();
    Track track (Track::AUDIO, 44100.0);
    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };

    // The audio callback's part: only tries the engine lock, then walks what it reads.
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 256);
        while (! stop)
        {
            const juce::ScopedTryLock lock (AudioManager::getInstance()->getEngineLock());
            // A failed try skips this block and tries again, so the thread does not wait for the
            // message thread, and a skipped block is not counted.
            if (! lock.isLocked())
                continue;

            buffer.clear();
            for (auto* strip : panel->strips)
                if (strip != nullptr && strip->channel != nullptr && strip->channel->type == Mixer::Channel::bus)
                    strip->processMasterFX (buffer, 0, false, false);
            master->processMasterFX (buffer, 0, false, false);

            for (int k = 0; k < track.getNumSends(); ++k)
                buffer.addSample (0, 0, track.getSend (k).amount);
            // Counted while the lock is still held, after the whole walk over strips and sends.
            ++blocks;
        }
    });

    // The edits must overlap running blocks: on busy cores the thread may not
    // have been scheduled yet when they start.
    const auto waitForBlocks = [&blocks] (int atLeast)
    {
        // The deadline turns a starved or stuck audio thread into a failed expectation at the end
        // instead of an endless wait.
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) (20000 * wirebank::test::timeScale);
        while (blocks.load() < atLeast && juce::Time::getMillisecondCounter() < deadline)
            std::this_thread::yield();
    };
    waitForBlocks (1);

    for (int round = 0; round < 6; ++round)
    {
        // Slots 0, 1, 2, 3, 0, 1 are filled in turn, and rounds 1, 3 and 5 empty 0, 2 and 0. Round
        // 5 therefore inserts into slot 1 while it is still occupied. These calls and the send
        // edits are made without the lock here, so they have to guard their own changes.
        master->insertFX (round % 4, gainName);
        track.addSend (round, 0.5f);

        int id = 0;
        {
            // The test itself holds the lock while the list of strips changes, because the audio
            // thread iterates over that list.
            const juce::ScopedLock lock (AudioManager::getInstance()->getEngineLock());
            id = panel->addChannel ("Bus", Mixer::Channel::bus);
            panel->repositionAllChannels();
        }
        for (auto* strip : panel->strips)
            if (strip->id == id)
                strip->insertFX (0, gainName);

        if (round % 2 == 1)
        {
            master->removeFX ((round - 1) % 4);
            track.removeSend (0);
            const juce::ScopedLock lock (AudioManager::getInstance()->getEngineLock());
            panel->removeChannel (id);
        }
    }

    const auto blocksDuringEdits = blocks.load();
    // Demands one more counted block after the edits, so a lock left held by an edit would show
    // up.
    waitForBlocks (blocksDuringEdits + 1);
    stop = true;
    // The thread uses track, blocks and stop by reference, so it must end before they do.
    // Returning earlier would destroy a joinable std::thread, which terminates the program; that
    // is why no ASSERT stands between its start and here.
    audio.join();
    EXPECT_GT (blocksDuringEdits, 0);
    EXPECT_GT (blocks.load(), blocksDuringEdits) << "no block ran after the edits";
    // Six sends were added, and one was removed in each of the three odd rounds.
    EXPECT_EQ (track.getNumSends(), 3);
}
