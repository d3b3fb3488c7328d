/*
 * Renders the arrangement block by block into a buffer. begin() flags the patch's plug-ins and
 * track bridges for the export and collects each enabled track's MIDI into parts; renderBlock()
 * then moves the tracks, runs the graph, drives the plug-ins and mixes, in that order; end()
 * clears the flags and runs from the destructor too. All three hold the engine lock, which keeps
 * the patch still for the whole of a block. PluginMode stands apart: it switches the plug-in
 * instances themselves, on the message thread.
 */
#include "engine/OfflineRenderer.h"

#include "engine/AudioEngine.h"
#include "engine/MasterChannelPanel.h"
#include "engine/Mixer.h"
#include "engine/MixerPanel.h"
#include "engine/PluginModule.h"
#include "engine/TrackIn.h"
#include "graph/Module.h"
#include "graph/Pin.h"
#include "project/AudioManager.h"
#include "project/MidiRegion.h"
#include "project/Track.h"
#include "ui/arrangement/TrackNavigator.h"
#include "ui/patch/SynthEditor.h"

#include <algorithm>

namespace
{
template <typename Type, typename Function>
void forEachChild (SynthEditor* editor, Function&& fn)
{
    if (editor == nullptr || editor->root == nullptr || editor->root->modules == nullptr)
        return;

    for (auto* module : *editor->root->modules)
        if (auto* typed = dynamic_cast<Type*> (module))
            fn (*typed);
}

/** Strips whose inserts are wired into the graph (outputs and aux outputs);
    master and bus strips run theirs on their own buffers. */
bool insertsInGraph (const MasterChannelPanel& strip)
{
    return strip.channel != nullptr && (strip.channel->type == Mixer::Channel::outputs || strip.channel->type == Mixer::Channel::aux);
}
} // namespace

OfflineRenderer::OfflineRenderer (Setup s) : setup (s)
{
}

OfflineRenderer::~OfflineRenderer()
{
    end();
}

void OfflineRenderer::begin (double sampleRate, int block, juce::int64 start, juce::int64 length)
{
    const juce::ScopedLock engine (AudioManager::getInstance()->getEngineLock());
    // A request for 0 frames becomes 1. renderBlock() handles at most this many frames a call, so
    // its caller has to keep blocks within the size passed here.
    blockSize = juce::jlimit (1, Pin::maxBlockSize, block);
    origin = start;
    active = true;

    forEachChild<PluginModule> (setup.editor, [&] (PluginModule& plugin)
    {
        plugin.setSampleRate ((float) sampleRate);
        plugin.setBuffersize (blockSize);
        plugin.externallyDriven = true;
    });

    forEachChild<TrackIn> (setup.editor, [] (TrackIn& bridge) { bridge.bounceMode = true; });
    collectMidi (start, length);

    if (setup.navigator != nullptr)
        for (int i = 0; i < setup.navigator->getNumTracks(); ++i)
            setup.navigator->getTrack (i)->resetDispatch();
}

void OfflineRenderer::collectMidi (juce::int64 start, juce::int64 length)
{
    parts.clear();
    instruments.clear();

    if (setup.navigator == nullptr)
        return;

    for (int i = 0; i < setup.navigator->getNumTracks(); ++i)
    {
        // Read as the track last published it: the piano roll, the event
        // table, the console and scripts may edit its regions meanwhile, and
        // the user may switch the lane or change its instrument.
        const auto layout = setup.navigator->getTrack (i)->readLayout();

        if (! layout || layout->instrument == nullptr)
            continue;

        // Must come before the enabled test: the instrument of a disabled track gets no part, yet
        // has to be known so that drive() does not run it as an effect and its queue is still
        // emptied.
        instruments.insert (layout->instrument);

        if (! layout->enabled)
            continue;

        parts.push_back ({ layout->instrument, {} });
        auto& events = parts.back().events;

        // What playback plays of each region: the events of its heard window
        // [trim, trim + length), placed from the region's start. Pitch bend
        // and program changes pass too, which live playback leaves out.
        for (const auto& region : layout->regions)
        {
            if (! region.isMidi || region.messages == nullptr)
                continue;

            const auto trim = region.sourceStart;

            for (const auto& message : *region.messages)
            {
                const auto time = (juce::int64) message.getTimeStamp();
                // With region start 1000, trim 200, length 500 and export start 900, an event at
                // time 300 lands at 1000 + 300 - 200 - 900 = 200. One at time 700 is dropped, as
                // the window ends before 200 + 500.
                const auto at = region.start + time - trim - start;

                if (time >= trim && time < trim + region.length && at >= 0 && at < length)
                    events.addEvent (message, (int) at);
            }
        }
    }
}

void OfflineRenderer::renderBlock (juce::int64 position, juce::AudioBuffer<float>& block)
{
    const int n = juce::jmin (block.getNumSamples(), blockSize);
    const auto absolute = origin + position;
    const juce::ScopedLock engine (AudioManager::getInstance()->getEngineLock());

    if (setup.navigator != nullptr)
    {
        // All tracks are scanned before the first one moves, since each is told whether any track
        // is soloed.
        bool soloed = false;

        for (int i = 0; i < setup.navigator->getNumTracks(); ++i)
            soloed = soloed || setup.navigator->getTrack (i)->solo.load();

        for (int i = 0; i < setup.navigator->getNumTracks(); ++i)
            setup.navigator->getTrack (i)->setSamplePosition (absolute, true, n, setup.mixerPanel, soloed);
    }

    if (setup.editor != nullptr && setup.editor->root != nullptr && setup.engine != nullptr)
    {
        setup.editor->root->setBuffersize (n);
        setup.engine->processModule (setup.editor->root.get());
    }

    // A plug-in may turn up both in a strip's slot and among the patch's modules; this set keeps
    // drive() from running it twice in one block.
    std::set<PluginModule*> processed;

    for (auto& part : parts)
    {
        // The engine lock is held from this test through process(), so graph edits cannot take the
        // instrument away in between.
        if (! isInPatch (part.instrument))
            continue;

        blockMidi.clear();

        // Times become relative to the block: at position 256 with n = 128, an event at 300 is
        // sent at 44, while one at 384 waits for the next block, where it comes at 0.
        for (const auto metadata : part.events)
            if (metadata.samplePosition >= position && metadata.samplePosition < position + n)
                blockMidi.addEvent (metadata.getMessage(), (int) (metadata.samplePosition - position));

        part.instrument->pendingPosition = absolute;
        part.instrument->process (&blockMidi, n);
        processed.insert (part.instrument);
    }

    const auto drive = [&] (PluginModule* plugin)
    {
        if (plugin == nullptr || instruments.count (plugin) > 0 || processed.count (plugin) > 0)
            return;

        // Cleared before each use because the buffer goes out by pointer and a plug-in may leave
        // events of its own in it.
        emptyMidi.clear();
        plugin->pendingPosition = absolute;
        plugin->process (&emptyMidi, n);
        processed.insert (plugin);
    };

    if (setup.mixerPanel != nullptr)
        for (auto* strip : setup.mixerPanel->getChannels())
            if (strip != nullptr && insertsInGraph (*strip))
                for (int slot = 0; slot < 4; ++slot)
                    drive (strip->getInsert (slot));

    forEachChild<PluginModule> (setup.editor, [&] (PluginModule& plugin)
    {
        // The count is tested before the pins are indexed. Both of the first two pins need a
        // cable: a module wired on just one is not driven from here.
        if (plugin.pins.size() >= 4 && ! plugin.pins[0]->connections.empty() && ! plugin.pins[1]->connections.empty())
            drive (&plugin);
    });

    clearInstrumentQueues();

    if (setup.engine != nullptr)
        setup.engine->mixOffline (block, n, (int) absolute);
}

void OfflineRenderer::clearInstrumentQueues()
{
    for (auto* instrument : instruments)
    {
        if (! isInPatch (instrument))
            continue;

        // The queue lock nests inside the engine lock, which both callers already hold. Code that
        // takes the two the other way round could deadlock with this.
        const juce::ScopedLock queue (instrument->midiQueueLock);
        instrument->midiQueue.clear();
    }
}

bool OfflineRenderer::isInPatch (const PluginModule* module) const
{
    if (setup.editor == nullptr || setup.editor->root == nullptr || setup.editor->root->modules == nullptr)
        return false;

    // Compares addresses without touching the module, so the pointer may belong to one already
    // deleted.
    const auto& modules = *setup.editor->root->modules;
    return std::find (modules.begin(), modules.end(), module) != modules.end();
}

void OfflineRenderer::end()
{
    // Makes a second call, or one without begin(), do nothing, so the destructor can call this
    // after an explicit end().
    if (! active)
        return;

    active = false;
    const juce::ScopedLock engine (AudioManager::getInstance()->getEngineLock());
    forEachChild<PluginModule> (setup.editor, [] (PluginModule& plugin) { plugin.externallyDriven = false; });

    forEachChild<TrackIn> (setup.editor, [] (TrackIn& bridge) { bridge.bounceMode = false; });

    if (setup.navigator != nullptr)
        setup.navigator->setSamplePosition (0);

    clearInstrumentQueues();
}

//==============================================================================
OfflineRenderer::PluginMode::PluginMode (const Setup& setup)
{
    JUCE_ASSERT_MESSAGE_THREAD

    forEachChild<PluginModule> (setup.editor, [this] (PluginModule& plugin) { modules.emplace_back (&plugin); });

    if (setup.mixerPanel != nullptr)
        for (auto* strip : setup.mixerPanel->getChannels())
            for (int slot = 0; strip != nullptr && slot < MasterChannelPanel::numInsertSlots; ++slot)
                if (auto* insert = strip->getInsert (slot))
                    modules.emplace_back (insert);

    switchTo (true);
}

OfflineRenderer::PluginMode::~PluginMode()
{
    restore();
}

void OfflineRenderer::PluginMode::restore()
{
    JUCE_ASSERT_MESSAGE_THREAD
    switchTo (false);
    // The emptied list turns later calls, the destructor's included, into no-ops.
    modules.clear();
}

void OfflineRenderer::PluginMode::switchTo (bool nonRealtime)
{
    for (auto& module : modules)
    {
        // A SafePointer reads as null once its component has been deleted.
        if (module == nullptr)
            continue;

        // The audio thread only tries this lock: no block runs the plug-in
        // while its mode changes.
        const juce::ScopedLock lock (module->getProcessingLock());

        if (module->instance != nullptr)
            module->instance->setNonRealtime (nonRealtime);
    }
}
