#pragma once

/** DY-1's signal path as plain DSP: side-chain high-pass, peak or RMS
    detector, soft-knee gain computer, attack/release envelope with optional
    automatic release, stereo link, makeup and dry/wet mix, and the block
    meters. Works in place on one or two channels.

    Owned by the processor; prepare() and process() run on the host's audio
    thread (prepare while no block runs). Allocates nothing, takes no lock. */
class DY1CompressorEngine
{
public:
    struct Settings
    {
        float thresholdDb = -18.0f;
        float ratio = 4.0f;
        float attackMs = 10.0f;
        float releaseMs = 120.0f;
        float kneeDb = 6.0f;
        float makeupDb = 0.0f;
        float mix = 1.0f;                 ///< 0..1 (the parameter's percent / 100)
        float sidechainHighPassHz = 20.0f;
        bool rmsDetector = false;
        bool stereoLink = true;
        bool autoRelease = false;
        bool listen = false;              ///< output the filtered key instead of the signal
        bool bypass = false;
    };

    /** The smoothed meter values after a block, in dB. */
    struct Meters
    {
        float inputDb = -60.0f;
        float outputDb = -60.0f;
        float gainReductionDb = 0.0f;
    };

    /** A second-order section in transposed direct form II (a0 = 1). */
    struct Biquad
    {
        float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
        float z1 = 0.0f, z2 = 0.0f;
    };

    /** Resets every filter, detector, envelope and meter state for a sample rate. */
    void prepare (double sampleRate);

    /** Processes numSamples of one or two channels in place. The key is one or
        two channels, or none for the signal's own key. */
    Meters process (float* const* channels, int numChannels,
                    const float* const* keyChannels, int numKeyChannels,
                    int numSamples, const Settings&);

    /** The static gain reduction in dB (0 or positive) for a detector level. */
    static float staticGainReductionDb (float levelDb, float thresholdDb, float ratio, float kneeDb) noexcept;

    /** The side-chain high-pass (second order, Q 0.707) for a cutoff and sample rate. */
    static void setHighPass (Biquad&, double cutoffHz, double sampleRate) noexcept;

    double getSampleRate() const noexcept { return currentSampleRate; }

private:
    Meters bypassBlock (float* const* channels, int numChannels, int numSamples);
    Meters smoothMeters (float inputPeak, float outputPeak, float gainReductionMax, int numSamples);

    double currentSampleRate = 44100.0;
    Biquad scFilters[2];
    float rmsSquare[2] {};
    float grEnvelopeDb[2] {};
    float grAverageDb[2] {};
    float inMeterDb = -60.0f;
    float outMeterDb = -60.0f;
    float grMeterDb = 0.0f;
};
