#pragma once

#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <cstdlib>

/** A rendered sound kept as a reference file (every decimation-th frame of
    both channels, 32-bit floats, little-endian), so that work on an engine's
    speed can show it left the sound as it was. Setting the environment
    variable WIREBANK_WRITE_SOUND_REFERENCES=1 writes the file from the current
    render instead of comparing, for a deliberate change of the sound. */
namespace SoundReference
{
    inline juce::MemoryBlock pick (const juce::AudioBuffer<float>& audio, int decimation)
    {
        juce::MemoryOutputStream out;
        for (int i = 0; i < audio.getNumSamples(); i += decimation)
            for (int channel = 0; channel < audio.getNumChannels(); ++channel)
                out.writeFloat (audio.getSample (channel, i));
        return out.getMemoryBlock();
    }

    /** Every picked sample lies within the tolerance of the reference. */
    inline ::testing::AssertionResult matches (const juce::AudioBuffer<float>& audio, const juce::File& reference, int decimation,
                                               float tolerance)
    {
        const auto picked = pick (audio, decimation);
        if (const auto* write = std::getenv ("WIREBANK_WRITE_SOUND_REFERENCES"); write != nullptr && juce::String (write) == "1")
        {
            if (! reference.getParentDirectory().createDirectory().wasOk() || ! reference.replaceWithData (picked.getData(), picked.getSize()))
                return ::testing::AssertionFailure() << "could not write " << reference.getFullPathName();
            return ::testing::AssertionSuccess() << "wrote " << reference.getFullPathName();
        }

        juce::MemoryBlock stored;
        if (! reference.loadFileAsData (stored))
            return ::testing::AssertionFailure() << "no reference " << reference.getFullPathName();
        if (stored.getSize() != picked.getSize())
            return ::testing::AssertionFailure() << "reference holds " << stored.getSize() << " bytes, the render " << picked.getSize();

        juce::MemoryInputStream expected (stored, false), actual (picked, false);
        const auto channels = audio.getNumChannels();
        float worst = 0.0f, loudest = 0.0f;
        int worstIndex = 0;
        for (int index = 0; ! expected.isExhausted(); ++index)
        {
            const auto want = expected.readFloat(), got = actual.readFloat();
            if (! std::isfinite (got))
                return ::testing::AssertionFailure() << "not finite at frame " << index / channels * decimation;
            loudest = std::max (loudest, std::abs (want));
            if (std::abs (got - want) > worst)
            {
                worst = std::abs (got - want);
                worstIndex = index;
            }
        }
        if (loudest < 1.0e-3f)
            return ::testing::AssertionFailure() << "the reference is silent";
        if (worst > tolerance)
            return ::testing::AssertionFailure() << "differs by " << worst << " at frame " << worstIndex / channels * decimation
                                                 << " (channel " << worstIndex % channels << ", loudest " << loudest << ")";
        return ::testing::AssertionSuccess();
    }
}
