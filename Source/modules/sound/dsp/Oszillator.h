#pragma once

/** Base of the per-sample oscillators (sine, pulse, sawtooth, noise, held random).
    Plain object driven by one owner on the audio thread: no locks, no allocation
    after construction. Every concrete oscillator also implements Modulator; its
    one process()/getOutput() serves both bases. */
class Oszillator
{
public:
    explicit Oszillator (double sampleRateToUse) noexcept : sampleRate (sampleRateToUse) {}
    virtual ~Oszillator() = default;

    virtual void setFrequency (double newFrequency) { frequency = newFrequency; }
    virtual void setVolume (float newVolume) { volume = newVolume; }
    virtual float getVolume() { return volume; }
    virtual float process() = 0;
    virtual void setFine (float newFine) = 0;
    virtual float getFine() const = 0;
    virtual void setSync (bool shouldSync) { sync = shouldSync; }
    virtual void setSlave (Oszillator* newSlave) { slave = newSlave; }
    virtual void reset() = 0;
    virtual float getOutput() = 0;

    /** Follows a change of the owner's sample rate; the pitch in Hz stays. */
    virtual void setSampleRate (double newSampleRate)
    {
        sampleRate = newSampleRate;
        setFrequency (frequency);
    }

    /** Adds the next numSamples samples to output (same result as calling
        process() numSamples times; subclasses may do it faster). */
    virtual void addBlock (float* output, int numSamples)
    {
        for (int i = 0; i < numSamples; ++i)
            output[i] += process();
    }

    double getSampleRate() const noexcept { return sampleRate; }
    double getFrequency() const noexcept { return frequency; }

protected:
    float volume = 1.0f;
    double frequency = 440.0;
    double sampleRate;
    bool sync = false;
    Oszillator* slave = nullptr;
};
