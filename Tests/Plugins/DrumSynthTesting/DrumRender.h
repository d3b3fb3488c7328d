#pragma once

#include "AudioMeasures.h"
#include "DrumSynthProcessor.h"

#include <gtest/gtest.h>
#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <vector>

/** Rendering and measuring helpers for the drum synthesizers' tests: hits
    played through processBlock in 512-frame blocks, and the measurements the
    tests assert on (level, silence, frequency). */
namespace DrumRender
{
    inline void setParameter (DrumSynthProcessor& processor, const juce::String& parameterId, float plainValue)
    {
        auto* parameter = processor.apvts.getParameter (parameterId);
        ASSERT_NE (parameter, nullptr) << parameterId;
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    }

    inline float valueOf (DrumSynthProcessor& processor, const juce::String& parameterId)
    {
        return processor.apvts.getRawParameterValue (parameterId)->load();
    }

    struct Rendered
    {
        std::vector<float> left, right;
    };

    /** Prepares at the rate, plays a note-on with the velocity byte at `position`
        of the first block and renders the seconds that follow (both channels). */
    inline Rendered renderHit (DrumSynthProcessor& processor, double sampleRate, int velocityByte, double seconds,
                               int position = 0, int blockSize = 512)
    {
        processor.prepareToPlay (sampleRate, blockSize);
        Rendered out;
        const auto total = (int) (seconds * sampleRate);
        juce::AudioBuffer<float> buffer (2, blockSize);
        for (int done = 0; done < total; done += blockSize)
        {
            juce::MidiBuffer midi;
            if (done == 0 && velocityByte > 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 38, (juce::uint8) velocityByte), position);
            processor.processBlock (buffer, midi);
            for (int i = 0; i < blockSize && done + i < total; ++i)
            {
                out.left.push_back (buffer.getSample (0, i));
                out.right.push_back (buffer.getSample (1, i));
            }
        }
        return out;
    }

}
