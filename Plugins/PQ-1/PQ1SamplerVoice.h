#pragma once

#include "PQ1Pad.h"

namespace PQ1
{
    /** One of the 32 sampler voices: plays a pad's sample at a pitch, with a
        linear attack/release envelope applied squared, constant-power pan and
        Catmull-Rom interpolation, forwards or backwards. Audio thread only;
        it copies what it needs of the pad when it starts. */
    class SamplerVoice
    {
    public:
        enum State { idle = 0, attack = 1, sustain = 2, release = 3 };

        /** Starts on the pad's current sample; the pad must hold one. */
        void start (const Pad&, int padIndex, int effectiveChokeGroup, float velocity) noexcept;
        /** Adds the next samples into left and right (which may be the same channel). */
        void renderAdd (float* left, float* right, int numSamples) noexcept;
        /** Fades out over the given length in output samples (a choke) or its own release. */
        void beginRelease (double lengthInSamples = -1.0) noexcept;
        void silence() noexcept;

        const PadSample* sample = nullptr;
        juce::uint32 sampleGeneration = 0;
        double outputRate = 44100.0;
        double position = 0.0;
        double increment = 1.0;
        double attackSamples = 64.0;
        double releaseSamples = 4410.0;
        int state = idle;
        float envelope = 0.0f;
        float amplitude = 1.0f;
        float gainLeft = 0.70710678f, gainRight = 0.70710678f;
        int padIndex = -1;
        int chokeGroup = 0;
        bool active = false;
        bool reverse = false;

    private:
        /** Renders from first on while the voice is held and well inside its
            sample; returns where that stopped (numSamples at most). */
        int renderHeldStretch (float* left, float* right, int first, int numSamples, int length,
                               const float* dataLeft, const float* dataRight) noexcept;
    };
}
