#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);

/** What the plug-in state fuzzers share: a JUCE run-time and a temporary HOME
    for the whole run, fuzz bytes as a host state block or a file, and the
    check that turns a non-finite sample into a finding. */
namespace PluginFuzzing
{
    /** Once per run, before the first input (LLVMFuzzerInitialize in
        PluginFuzzing.cpp); kept until exit: the fuzzer leaves through exit(),
        after which JUCE's shutdown must not run a second time. */
    inline void initialise()
    {
        static auto* juceInitialiser = new juce::ScopedJuceInitialiser_GUI();
        juce::ignoreUnused (juceInitialiser);

        // Presets, kits and patterns are read and written below this HOME only.
        static const auto home = juce::File::createTempFile ("fuzz-home");
        home.createDirectory();
        ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        ::unsetenv ("XDG_CONFIG_HOME");
        ::unsetenv ("XDG_DOCUMENTS_DIR");
    }

    inline juce::String textOf (const uint8_t* data, size_t size)
    {
        return juce::String::fromUTF8 (reinterpret_cast<const char*> (data), (int) size);
    }

    /** The bytes as the XML text of a host state block. */
    inline juce::MemoryBlock stateBlock (const uint8_t* data, size_t size)
    {
        juce::MemoryBlock block;
        juce::MemoryOutputStream out (block, false);
        out.writeInt (0x21324356);
        out.writeInt ((int) size);
        out.write (data, size);
        out.writeByte (0);
        out.flush();
        return block;
    }

    /** A few blocks with notes and noise; any sample that is not finite aborts (a finding). */
    inline void playAndCheck (juce::AudioProcessor& processor, int blocks = 4)
    {
        constexpr int blockSize = 256;
        processor.prepareToPlay (44100.0, blockSize);
        juce::AudioBuffer<float> buffer (juce::jmax (2, processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels()), blockSize);
        juce::Random noise (1);
        for (int block = 0; block < blocks; ++block)
        {
            for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
                for (int i = 0; i < blockSize; ++i)
                    buffer.setSample (channel, i, noise.nextFloat() - 0.5f);
            juce::MidiBuffer midi;
            if (block == 0)
                for (const auto note : { 36, 38, 60, 64 })
                    midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 120), 0);
            processor.processBlock (buffer, midi);

            for (int channel = 0; channel < processor.getTotalNumOutputChannels(); ++channel)
                for (int i = 0; i < blockSize; ++i)
                    if (! std::isfinite (buffer.getSample (channel, i)))
                        std::abort();
        }
        processor.releaseResources();
    }

    /** The bytes as the processor's host state, then as the file that
        loadFile reads; a few blocks are played and checked after each. */
    template <typename LoadFile>
    void feedAsStateAndFile (juce::AudioProcessor& processor, const uint8_t* data, size_t size,
                             const juce::File& file, LoadFile&& loadFile)
    {
        const auto state = stateBlock (data, size);
        processor.setStateInformation (state.getData(), (int) state.getSize());
        playAndCheck (processor);

        file.getParentDirectory().createDirectory();
        file.replaceWithData (data, size);
        loadFile();
        playAndCheck (processor);
    }
}
