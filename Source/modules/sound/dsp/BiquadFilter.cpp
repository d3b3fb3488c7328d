#include "modules/sound/dsp/BiquadFilter.h"

#include "modules/sound/dsp/ADSR.h"

#include <cmath>

void BiquadFilter::storeCoefficients (const Coefficients& c)
{
    for (auto* state : { &left, &right })
    {
        const juce::SpinLock::ScopedLockType lock (state->lock);
        state->a0 = (float) c.a0;
        state->a1 = (float) c.a1;
        state->a2 = (float) c.a2;
        state->b1 = (float) c.b1;
        state->b2 = (float) c.b2;
        state->ready = true;
    }
}

void BiquadFilter::setLeftStateForTesting (float z1, float z2)
{
    const juce::SpinLock::ScopedLockType lock (left.lock);
    left.z1 = z1;
    left.z2 = z2;
}

void BiquadFilter::process (float* samples, float*, int count)
{
    if (modulator != nullptr)
    {
        const double baseCutoff = cutoff;
        double modulated = baseCutoff;

        if (auto* envelope = dynamic_cast<WireBank::ADSR*> (modulator))
        {
            if (envelope->stage != WireBank::ADSR::idle)
                modulated = baseCutoff + envelope->getOutput() * modAmount * (22000.0 - baseCutoff);
            else
                envelope->level = 0.0f;
        }
        else
        {
            modulated = baseCutoff + modulator->getOutput() * modAmount * 1000.0;
        }

        if (! (modulated > 0.0))
            modulated = 0.1;

        // 22000 Hz at 44.1 kHz; scaled with the rate so the corner stays below Nyquist.
        modulated = std::min (modulated, 22000.0 * sampleRate / 44100.0);
        storeCoefficients (design (sampleRate, modulated, effectiveQ (q)));
    }

    // The coefficients are copied under the lock and the block runs on the copy,
    // so the lock is held only for a few loads and stores.
    float a0, a1, a2, b1, b2, z1, z2;
    {
        const juce::SpinLock::ScopedLockType lock (left.lock);
        if (! left.ready || samples == nullptr || count <= 0)
            return;

        a0 = left.a0; a1 = left.a1; a2 = left.a2; b1 = left.b1; b2 = left.b2;
        z1 = left.z1; z2 = left.z2;
    }

    for (int i = 0; i < count; ++i)
    {
        const float x = samples[i];
        const float out = a0 * x + z1;
        z1 = a1 * x - b1 * out + z2;
        z2 = a2 * x - b2 * out;
        samples[i] = out;
    }

    // Flush tiny (and non-numeric) state so it never decays into denormals.
    if (! (std::abs (z1) > 1.0e-8f)) z1 = 0.0f;
    if (! (std::abs (z2) > 1.0e-8f)) z2 = 0.0f;

    const juce::SpinLock::ScopedLockType lock (left.lock);
    left.z1 = z1;
    left.z2 = z2;
}
