/*
 * Lets a pad's sample be replaced while the audio thread may be playing the old one. A swap
 * publishes the new pointer, raises the pad's generation and parks the old sample in a retired
 * list. beginBlock compares generations and silences outdated voices, and endBlock counts the
 * finished block, which tells the swapping thread when the parked sample can be freed. The audio
 * thread must therefore wrap all its voice work in that pair of calls.
 */
#include "PQ1SamplerEngine.h"

namespace PQ1
{
    SamplerEngine::SamplerEngine()
    {
        formatManager.registerBasicFormats();
        for (auto& request : stopRequests)
            request.store (false);
    }

    SamplerEngine::~SamplerEngine()
    {
        for (auto& voice : voices)
            voice.silence();
        for (auto& pad : pads)
            pad.playable.store (nullptr);
    }

    bool SamplerEngine::loadPadSample (int padIndex, const juce::File& file)
    {
        if (! juce::isPositiveAndBelow (padIndex, numPads))
            return false;

        // Decoding runs before the lock is taken, so an editor reading pads does not wait for the
        // disk, and before stopPad, so a failed load does not cut off the sound.
        auto decoded = PadSample::load (file, formatManager);
        if (decoded == nullptr)
            return false;

        stopPad (padIndex);
        // Held across the swap and both strings, so getPadView cannot pair a new sample with an
        // old name. swapSample takes the lock again, which works because a juce::CriticalSection
        // is re-entrant.
        const juce::ScopedLock lock (retiredLock);
        swapSample (padIndex, std::move (decoded));
        pads[(size_t) padIndex].filePath = file.getFullPathName();
        pads[(size_t) padIndex].displayName = file.getFileNameWithoutExtension();
        return true;
    }

    void SamplerEngine::clearPadSample (int padIndex)
    {
        if (! juce::isPositiveAndBelow (padIndex, numPads))
            return;

        auto& pad = pads[(size_t) padIndex];
        const juce::ScopedLock lock (retiredLock);
        // An already empty pad skips the swap, with its new generation and possible wait.
        if (pad.owned != nullptr)
            swapSample (padIndex, nullptr);
        pad.filePath.clear();
        pad.displayName.clear();
    }

    void SamplerEngine::swapSample (int padIndex, std::unique_ptr<PadSample> replacement)
    {
        auto& pad = pads[(size_t) padIndex];
        // The pointer is stored before the generation is raised, so a thread that sees the new
        // generation also finds the new sample.
        pad.playable.store (replacement.get(), std::memory_order_seq_cst);
        pad.generation.fetch_add (1, std::memory_order_seq_cst);

        {
            const juce::ScopedLock lock (retiredLock);
            // The count is read after the swap. If a block is running with 41 finished, the entry
            // records 41 and is free once endBlock makes it 42.
            if (pad.owned != nullptr)
                retired.push_back ({ std::move (pad.owned), blocksFinished.load (std::memory_order_seq_cst) });
            pad.owned = std::move (replacement);
        }
        freeRetiredSamples (true);
    }

    void SamplerEngine::freeRetiredSamples (bool waitForTheAudioThread)
    {
        // A block that began after a swap sees the new generation and silences
        // older voices before it renders, so an old sample is free once the
        // block in flight at the swap (if any) has finished.
        const auto safe = [this] (const Retired& entry)
        {
            return ! insideBlock.load (std::memory_order_seq_cst)
                || blocksFinished.load (std::memory_order_seq_cst) > entry.blocksFinishedAtSwap;
        };

        const juce::ScopedLock lock (retiredLock);
        // Gives up after 200 tries of about 1 ms; entries still in use stay in the list for the
        // next swap to free. The lock is held while sleeping, so other users of the pad lock wait
        // as well.
        for (int attempt = 0; attempt < 200 && ! retired.empty(); ++attempt)
        {
            retired.erase (std::remove_if (retired.begin(), retired.end(), safe), retired.end());
            if (retired.empty() || ! waitForTheAudioThread)
                break;
            juce::Thread::sleep (1);   // at most one block; the audio thread never waits for this
        }
    }

    SamplerEngine::PadView SamplerEngine::getPadView (int padIndex) const
    {
        PadView view;
        // An index out of range shows the nearest pad, so 16 gives pad 15.
        const auto& pad = pads[(size_t) juce::jlimit (0, numPads - 1, padIndex)];
        const juce::ScopedLock lock (retiredLock);
        view.filePath = pad.filePath;
        view.displayName = pad.displayName;
        // A pad with a missing file has a path and name but no sample, and so reports loaded as
        // false.
        if (const auto* sample = pad.owned.get(); sample != nullptr && sample->sample.getNumSamples() > 0)
        {
            view.loaded = true;
            view.overviewMin = sample->overviewMin;
            view.overviewMax = sample->overviewMax;
            view.frames = sample->sample.getNumSamples();
            view.channels = sample->sample.getNumChannels();
            view.sampleRate = sample->sampleRate;
        }
        return view;
    }

    int SamplerEngine::padForMidiNote (int note) const noexcept
    {
        for (int index = 0; index < numPads; ++index)
        {
            const auto own = pads[(size_t) index].midiNote.load (std::memory_order_relaxed);
            // Note 0 is a valid choice, so only a negative value falls back to the slot's note.
            // For choke groups 0 is the fallback.
            if ((own >= 0 ? own : getDefaultSlot (index).midiNote) == note)
                return index;
        }
        return -1;
    }

    int SamplerEngine::effectiveChokeGroup (int padIndex) const noexcept
    {
        // The index is not checked here; callers must pass 0 to 15.
        const auto own = pads[(size_t) padIndex].chokeGroup.load (std::memory_order_relaxed);
        return own > 0 ? own : getDefaultSlot (padIndex).chokeGroup;
    }

    void SamplerEngine::reset() noexcept
    {
        for (auto& voice : voices)
            voice.silence();
    }

    void SamplerEngine::setOutputRate (double rate) noexcept
    {
        for (auto& voice : voices)
        {
            voice.outputRate = rate;
            // Silenced so that no voice carries on in mid-note at a changed rate.
            voice.silence();
        }
    }

    void SamplerEngine::stopPad (int padIndex) noexcept
    {
        // Several requests before the next block merge into one.
        if (juce::isPositiveAndBelow (padIndex, numPads))
            stopRequests[(size_t) padIndex].store (true, std::memory_order_release);
    }

    void SamplerEngine::beginBlock() noexcept
    {
        // Set before any generation is read: a swap that finds this flag false knows the next
        // block will see its new generation.
        insideBlock.store (true, std::memory_order_seq_cst);

        for (int index = 0; index < numPads; ++index)
        {
            // Reads and clears in one step, so a request arriving just afterwards is kept for the
            // next block. Hits started later in this block are not affected.
            const auto stopAll = stopRequests[(size_t) index].exchange (false, std::memory_order_acquire);
            const auto generation = pads[(size_t) index].generation.load (std::memory_order_seq_cst);
            for (auto& voice : voices)
                if (voice.active && voice.padIndex == index && (stopAll || voice.sampleGeneration != generation))
                    voice.silence();
        }
    }

    void SamplerEngine::endBlock() noexcept
    {
        // The higher count releases a waiting swap even if the next block has already set
        // insideBlock again.
        blocksFinished.fetch_add (1, std::memory_order_seq_cst);
        insideBlock.store (false, std::memory_order_seq_cst);
    }
}
