// The offline render of a MIDI region through its track's plug-ins, for
// bounce in place. Message thread; the live instances are driven directly
// while their modules' processing locks keep the audio thread off them.

#include "project/Track.h"

#include "engine/PluginModule.h"

#include <memory>

std::vector<Track::ChainSlot> Track::getBounceChain() const
{
    std::vector<ChainSlot> chain;

    if (instrument == nullptr || instrument->instance == nullptr)
        return chain;

    chain.push_back ({ instrument, instrument->instance.get() });

    for (const auto& slot : getChainSlots())
        if (slot.instance != nullptr && slot.module != instrument)
            chain.push_back (slot);

    return chain;
}

std::unique_ptr<juce::AudioBuffer<float>> Track::bounceRegionToBuffer (Region* region, double rate, int renderBlockSize)
{
    auto* midiRegion = dynamic_cast<MidiRegion*> (region);
    const auto chain = getBounceChain();

    if (midiRegion == nullptr || chain.empty() || (int) rate <= 0)
        return nullptr;

    const juce::int64 n = midiRegion->getNumSamples();

    if (n <= 0 || n > maxBounceSamples)
        return nullptr;

    const int block = juce::jmax (64, renderBlockSize);
    juce::int64 latency = 0;
    int channels = 2;

    for (const auto& slot : chain)
    {
        latency += juce::jmax (0, slot.instance->getLatencySamples());
        channels = juce::jmax (channels, slot.instance->getTotalNumInputChannels(), slot.instance->getTotalNumOutputChannels());
    }

    // Events at their sample within the region's own window.
    std::vector<std::pair<juce::int64, juce::MidiMessage>> events;
    const auto sourceStart = midiRegion->getSourceStartSample();

    for (const auto& message : midiRegion->getMessageList())
    {
        const auto t = (juce::int64) (int) message.getTimeStamp() - sourceStart;

        if (t >= 0 && t < n)
            events.emplace_back (t, message);
    }

    std::stable_sort (events.begin(), events.end(), [] (const auto& a, const auto& b) { return a.first < b.first; });

    auto result = std::make_unique<juce::AudioBuffer<float>> (2, (int) n);
    result->clear();
    juce::AudioBuffer<float> work (channels, block);
    juce::MidiBuffer blockMidi, noMidi;

    // The audio thread only tries these locks: it leaves the plug-ins alone
    // for as long as the render holds them.
    std::vector<std::unique_ptr<juce::ScopedLock>> held;

    for (const auto& slot : chain)
        held.push_back (std::make_unique<juce::ScopedLock> (slot.module->getProcessingLock()));

    {
        const ChainGuard guard (chain);

        for (const auto& slot : chain)
        {
            slot.instance->prepareToPlay ((double) (int) rate, block);
            slot.instance->reset();
        }

        size_t nextEvent = 0;
        const auto total = n + latency;

        for (juce::int64 pos = 0; pos < total; pos += block)
        {
            const int len = (int) juce::jmin ((juce::int64) block, total - pos);
            blockMidi.clear();

            if (pos < n)
                for (; nextEvent < events.size() && events[nextEvent].first < pos + len; ++nextEvent)
                    blockMidi.addEvent (events[nextEvent].second, (int) (events[nextEvent].first - pos));

            work.clear();
            juce::AudioBuffer<float> view (work.getArrayOfWritePointers(), channels, len);

            for (size_t k = 0; k < chain.size(); ++k)
                chain[k].instance->processBlock (view, k == 0 ? blockMidi : noMidi);

            // The chain's first `latency` samples are dropped; as many are
            // rendered past the region's end.
            const auto skip = juce::jmax ((juce::int64) 0, latency - pos);
            const auto at = juce::jmax ((juce::int64) 0, pos - latency);
            const auto count = juce::jmin (n - at, (juce::int64) len - skip);

            if (count > 0)
                for (int c = 0; c < 2; ++c)
                    result->copyFrom (c, (int) at, work, juce::jmin (c, channels - 1), (int) skip, (int) count);
        }

        // Back to what the live path prepared them for.
        for (const auto& slot : chain)
            if (slot.module->getPreparedBlockSize() > 0)
                slot.instance->prepareToPlay (slot.module->getPreparedSampleRate(), slot.module->getPreparedBlockSize());
    }

    return result;
}
