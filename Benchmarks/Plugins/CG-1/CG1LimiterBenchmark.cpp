#include "LimiterEngine.h"

#include "RealTimeFraction.h"

#include <benchmark/benchmark.h>

#include <cmath>

// The limiter's work for one 512-frame stereo block, which is all that
// CG-1's processBlock does besides reading ten atomics. "realtime" is the
// share of one core the block takes at its sample rate (0.01 = 1 %).
namespace
{
    constexpr int blockSize = 512;

    enum class Setting { defaults, brickwall, lookaheadOff, unlinked, bypass };

    CG1::LimiterSettings settingsFor (Setting setting)
    {
        CG1::LimiterSettings settings;
        switch (setting)
        {
            case Setting::defaults: break;
            case Setting::brickwall: settings.kneeDb = 0.0f; settings.autoRelease = false; break;
            case Setting::lookaheadOff: settings.lookahead = false; break;
            case Setting::unlinked: settings.stereoLink = false; break;
            case Setting::bypass: settings.bypass = true; break;
        }
        return settings;
    }

    void limitBlocks (benchmark::State& state)
    {
        const auto sampleRate = (double) state.range (0);
        const auto level = (float) state.range (1) / 100.0f;
        const auto settings = settingsFor ((Setting) state.range (2));

        CG1::LimiterEngine engine;
        CG1::LimiterMeters meters;
        engine.prepare (sampleRate);

        // A second of a 997 Hz tone with a little noise, played in blocks.
        const auto length = (int) sampleRate;
        juce::AudioBuffer<float> source (2, length), block (2, blockSize);
        juce::Random random (7);
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < length; ++i)
                source.setSample (channel, i, level * (0.9f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 997.0 * i / sampleRate)
                                                       + 0.1f * (2.0f * random.nextFloat() - 1.0f)));

        int position = 0;
        for (auto _ : state)
        {
            for (int channel = 0; channel < 2; ++channel)
                block.copyFrom (channel, 0, source, channel, position, blockSize);
            engine.process (block.getWritePointer (0), block.getWritePointer (1), blockSize, settings, meters);
            benchmark::DoNotOptimize (block.getReadPointer (0));
            position = (position + blockSize) % (length - blockSize);
        }

        reportRealTimeFraction (state, blockSize / sampleRate);
    }
}

// Arguments: sample rate, peak level in percent of full scale, setting.
BENCHMARK (limitBlocks)
    ->ArgNames ({ "rate", "level%", "setting" })
    ->Args ({ 44100, 30, (int) Setting::defaults })    // below the threshold
    ->Args ({ 44100, 400, (int) Setting::defaults })   // 12 dB hot: limiting every sample
    ->Args ({ 44100, 400, (int) Setting::brickwall })
    ->Args ({ 44100, 400, (int) Setting::lookaheadOff })
    ->Args ({ 44100, 400, (int) Setting::unlinked })
    ->Args ({ 44100, 400, (int) Setting::bypass })
    ->Args ({ 48000, 400, (int) Setting::defaults })
    ->Args ({ 96000, 400, (int) Setting::defaults });
