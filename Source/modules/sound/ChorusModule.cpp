/*
 * Delays each channel by a slowly swept time and blends the result with the dry input. process()
 * first takes the settings, then for each frame reads both lines, writes them with crossed
 * feedback, mixes the outputs and advances the LFOs. The lines and LFO phases carry over from
 * block to block.
 */
#include "modules/sound/ChorusModule.h"

#include "modules/sound/EffectPins.h"
#include "modules/sound/PrefabSetup.h"

#include <cmath>

float ChorusModule::Line::read (float delaySamples) const noexcept
{
    const int size = length();
    const float d = juce::jlimit (0.0f, (float) (size - 1), delaySamples);

    // Counts back from the next write position and wraps into the buffer: with 4410 slots, counter
    // 10 and delay 100, p is -90 and becomes 4320.
    float p = (float) writeCounter - d;
    if (p >= (float) size)
        p -= (float) size;
    if (p < 0.0f)
        p += (float) size;

    // Rounding can land p on the length itself; the last slot stands in for it.
    return samples[(size_t) juce::jlimit (0, size - 1, (int) p)];
}

void ChorusModule::Line::write (float x) noexcept
{
    // The counter may equal the length after a write; the modulo brings it back to slot 0. With
    // 4410 slots, counter 4410 writes slot 0 and becomes 1.
    const int slot = writeCounter % length();
    samples[(size_t) slot] = x;
    writeCounter = slot + 1;
}

//==============================================================================
ChorusModule::ChorusModule (double rate, int blockSize)
    : leftLfo (std::make_unique<Sine> (rate)),
      rightLfo (std::make_unique<Sine> (rate))
{
    leftLfo->setFrequency (0.5);
    rightLfo->setFrequency (0.6);

    // 44100 Hz gives 4410 slots. At least one is kept, since write() divides by the length.
    const int length = juce::jmax (1, (int) rate / 10);
    leftLine.samples.assign ((size_t) length, 0.0f);
    rightLine.samples.assign ((size_t) length, 0.0f);

    PrefabSetup::apply (*this, rate, blockSize, 120, 140, "Chorus");
    PrefabSetup::labelAtTopLeft (*this);
}

ChorusModule::~ChorusModule() = default;

void ChorusModule::paint (juce::Graphics& g)
{
    Module::paint (g);

    if (image.isValid() && ! g.getClipBounds().isEmpty())
        g.drawImageAt (image, 25, 40);
}

void ChorusModule::configurePins()
{
    // This order has to match PinNumber, by which process() finds its pins.
    SoundPins::addAll (*this, {
        { Terminal::AUDIO, Terminal::IN, "L" },   { Terminal::AUDIO, Terminal::IN, "R" },
        { Terminal::AUDIO, Terminal::OUT, "L" },  { Terminal::AUDIO, Terminal::OUT, "R" },
        { Terminal::VALUE, Terminal::IN, "M" },   { Terminal::VALUE, Terminal::IN, "Fb" },
        { Terminal::VALUE, Terminal::IN, "Dly" }, { Terminal::VALUE, Terminal::IN, "Mix" },
    }, this);
}

juce::String ChorusModule::getCategory()
{
    return "FX";
}

void ChorusModule::process()
{
    if (pins.size() < numPins)
        return;

    // A fading feedback tail can shrink to denormal numbers, which are slow to compute with on
    // many processors.
    juce::ScopedNoDenormals noDenormals;

    // Values that are not finite are ignored: fed back, a NaN would stay in the buffers for good.
    for (auto [pin, parameter] : { std::pair (depthPin, &depth), std::pair (feedbackPin, &feedback),
                                   std::pair (delayPin, &baseDelay), std::pair (mixPin, &mix) })
    {
        float v = 0.0f;
        if (EffectPins::readFinite (pins[(size_t) pin], v) && v != *parameter)
            *parameter = v;
    }

    const int n = SoundPins::framesFor (pins[outLeft], bufferSize);
    const float* inL = EffectPins::audioOf (SoundPins::singleSource (pins[inLeft]));
    const float* inR = EffectPins::audioOf (SoundPins::singleSource (pins[inRight]));

    // Without both inputs the lines and LFOs stand still, so earlier sound remains in the lines.
    if (inL == nullptr || inR == nullptr || n < 1)
    {
        EffectPins::writeZeros (pins[outLeft], n);
        EffectPins::writeZeros (pins[outRight], n);
        return;
    }

    float* outL = pins[outLeft]->buffer->getWritePointer (0);
    float* outR = pins[outRight]->buffer->getWritePointer (0);

    for (int k = 0; k < n; ++k)
    {
        const float xL = inL[k], xR = inR[k];
        // The offset 1.01 keeps the sweep above zero at an LFO value of -1. With depth 0.5 and
        // base delay 0.005, dL runs from about 1.5 samples at -1 to 101.5 at +1.
        const auto mL = (float) ((double) depth * ((double) leftLfo->getOutput() + 1.01) * 100.0);
        const auto mR = (float) ((double) depth * ((double) rightLfo->getOutput() + 1.01) * 100.0);
        const float dL = (baseDelay * 200.0f + mL) + 0.002f;
        const float dR = (baseDelay * 220.0f + mR) + 0.0015f;

        // Both lines are read before either is written, because each write needs the other side's
        // delayed sample.
        const float yL = leftLine.read (dL);
        const float yR = rightLine.read (dR);

        leftLine.write (xL + feedback * yR);
        rightLine.write (xR + feedback * yL);

        outL[k] = xL * (1.0f - mix) + yL * mix;
        outR[k] = xR * (1.0f - mix) + yR * mix;

        leftLfo->process();
        rightLfo->process();
    }
}
