// A probe for the host: its output is the main input plus its side-chain
// input (a mono or a stereo bus, by FIXTURE_SIDECHAIN_CHANNELS), and its state
// reports what it was given: the MIDI messages and the play head's position.
#include "../FixturePassiveProcessor.h"

#include <atomic>

namespace
{
    // Fixed when the plug-in is built: 1 gives mono, any other value stereo.
    const juce::AudioChannelSet sideChainSet = FIXTURE_SIDECHAIN_CHANNELS == 1 ? juce::AudioChannelSet::mono()
                                                                                : juce::AudioChannelSet::stereo();

    // processBlock records what arrives and getStateInformation turns the records into text, so a
    // test reads them by saving the state. The two may run on different threads, hence the
    // atomics; each value is loaded on its own, so the text is not a snapshot of a single block.
    // The counts are not reset and add up over the life of the instance.
    class FixtureSidechainProcessor final : public FixturePassiveProcessor
    {
    public:
        FixtureSidechainProcessor()
            : FixturePassiveProcessor (BusesProperties().withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                                        .withInput ("Sidechain", sideChainSet, true)
                                                        .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
        {
        }

        bool isBusesLayoutSupported (const BusesLayout& layouts) const override
        {
            // A layout with a single input bus gets an empty set here, which counts as disabled,
            // so a host may leave the side chain out.
            const auto sideChain = layouts.inputBuses.size() > 1 ? layouts.inputBuses[1] : juce::AudioChannelSet();
            return layouts.getMainInputChannelSet() == juce::AudioChannelSet::stereo()
                && layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo()
                && (sideChain == sideChainSet || sideChain.isDisabled());
        }

        void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override
        {
            for (const auto metadata : midi)
            {
                const auto message = metadata.getMessage();
                // The low four bits are the channel: 0x93 becomes 0x90. The raw status is used
                // because JUCE's isNoteOn() and isNoteOff() by default take a note-on of velocity
                // 0 for a note-off, and the two are counted apart here.
                const auto status = message.getRawData()[0] & 0xf0;

                if (status == 0x90 && message.getVelocity() > 0)
                {
                    noteOns += 1;
                    lastNote = message.getNoteNumber();
                }
                else if (status == 0x80)
                {
                    noteOffs += 1;
                }
                else if (status == 0x90)
                {
                    zeroVelocityNoteOns += 1;
                }

                // Counts messages of every kind placed after the first sample of their block, not
                // just notes.
                if (metadata.samplePosition != 0)
                    lateEvents += 1;
            }

            if (auto* head = getPlayHead())
            {
                // Without a play head or a position, the values of the last block that had one
                // stay.
                if (const auto position = head->getPosition())
                {
                    // The fallbacks mark what the host left out of its position: -1 for the times,
                    // 0 for the tempo.
                    lastTimeInSamples = position->getTimeInSamples().orFallback (-1);
                    lastBpm = position->getBpm().orFallback (0.0);
                    lastPpq = position->getPpqPosition().orFallback (-1.0);
                    lastPlaying = position->getIsPlaying() ? 1 : 0;
                }
            }

            auto main = getBusBuffer (buffer, true, 0);
            // The main input and output share the buffer's first channels, so out already holds
            // the main input and adding the side chain to it gives the sum.
            auto out = getBusBuffer (buffer, false, 0);

            if (getBusCount (true) > 1 && getBus (true, 1)->isEnabled())
            {
                auto sideChain = getBusBuffer (buffer, true, 1);
                // A mono side chain goes to both outputs: for channel 1, jmin (1, 0) picks its
                // channel 0. The check for channels keeps that index from becoming -1.
                for (int channel = 0; channel < out.getNumChannels() && sideChain.getNumChannels() > 0; ++channel)
                    out.addFrom (channel, 0, sideChain, juce::jmin (channel, sideChain.getNumChannels() - 1), 0, buffer.getNumSamples());
            }

            juce::ignoreUnused (main);
        }

        bool acceptsMidi() const override { return true; }

        /** "key=value" lines of what the plug-in has seen. */
        void getStateInformation (juce::MemoryBlock& destination) override
        {
            juce::StringPairArray seen;
            seen.set ("noteOns", juce::String (noteOns.load()));
            seen.set ("noteOffs", juce::String (noteOffs.load()));
            seen.set ("zeroVelocityNoteOns", juce::String (zeroVelocityNoteOns.load()));
            seen.set ("lateEvents", juce::String (lateEvents.load()));
            seen.set ("lastNote", juce::String (lastNote.load()));
            seen.set ("timeInSamples", juce::String (lastTimeInSamples.load()));
            seen.set ("bpm", juce::String (lastBpm.load()));
            seen.set ("ppq", juce::String (lastPpq.load()));
            seen.set ("playing", juce::String (lastPlaying.load()));

            juce::String text;
            for (const auto& key : seen.getAllKeys())
                text << key << "=" << seen[key] << "\n";

            // The byte count leaves out the terminating zero, so the block holds the text alone.
            destination.replaceAll (text.toRawUTF8(), text.getNumBytesAsUTF8());
        }


    private:
        std::atomic<int> noteOns { 0 }, noteOffs { 0 }, zeroVelocityNoteOns { 0 }, lateEvents { 0 }, lastNote { -1 };
        std::atomic<juce::int64> lastTimeInSamples { -1 };
        std::atomic<double> lastBpm { 0.0 }, lastPpq { -1.0 };
        // -1 until the host has given a position, then 0 for stopped or 1 for playing.
        std::atomic<int> lastPlaying { -1 };
    };
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new FixtureSidechainProcessor();
}
