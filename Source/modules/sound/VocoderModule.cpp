/*
 * Imprints the changing spectrum of one signal on another, sample by sample. In each band
 * process() filters the modulator, follows its level with an envelope and multiplies the filtered
 * carrier by it, then sums the bands and blends in the dry carrier. Two update methods prepare the
 * filter and envelope coefficients; both depend on the sample rate, and designedRate tells when
 * they are out of date. The envelopes are copied to atomics at the end of a block, where paint()
 * picks them up.
 */
#include "modules/sound/VocoderModule.h"

#include "modules/sound/EffectPins.h"
#include "modules/sound/PrefabSetup.h"

#include <cmath>

namespace
{
constexpr double bandQ = 5.0;
// The square root of 32, used to scale the band sum; it has to change along with numBands.
constexpr float sqrtOfBandCount = 5.656854f;
}

// Spaces the centres evenly in pitch: each is 150^(1/31), about 1.175 times, the one below. The 31
// is numBands - 1, so the last band lands exactly on 80 * 150 = 12000 Hz.
float VocoderModule::bandFrequency (int band) noexcept
{
    return 80.0f * std::pow (150.0f, (float) band / 31.0f);
}

VocoderModule::VocoderModule (double rate, int blockSize)
    : bands ((size_t) numBands)
{
    for (auto& level : displayedEnvelopes)
        level = 0.0f;

    PrefabSetup::apply (*this, rate, blockSize, 120, 140, "Vocoder");
    // Both updates read the sampleRate member rather than the rate argument, so they come after
    // the setup. If that member is not positive they do nothing, designedRate stays 0 and
    // process() catches up later.
    updateFilterCoefficients();
    updateEnvelopeCoefficients();
}

VocoderModule::~VocoderModule() = default;

// The order must match PinNumber, where the output sits third, between the audio inputs and the
// controls.
void VocoderModule::configurePins()
{
    addPin (Terminal::IN, SoundPins::make (Terminal::AUDIO, "Mod", "Modulator input (typically voice or speech)", this));
    addPin (Terminal::IN, SoundPins::make (Terminal::AUDIO, "Car", "Carrier input (typically synthesizer)", this));
    addPin (Terminal::OUT, SoundPins::make (Terminal::AUDIO, "Out", "Vocoded audio output", this));
    addPin (Terminal::IN, SoundPins::make (Terminal::VALUE, "Shft", "Formant shift control (0.25 to 4.0, 1.0 = no shift)", this));
    addPin (Terminal::IN, SoundPins::make (Terminal::VALUE, "Mix", "Dry/Wet mix control (0.0 = dry, 1.0 = wet)", this));
}

juce::String VocoderModule::getCategory()
{
    return "Audio FX";
}

juce::String VocoderModule::getDescription()
{
    return juce::StringArray ({ "32-Band Vocoder",
                                "",
                                "A vocoder analyzes the spectral content of a modulator signal (typically voice) and applies it to a carrier signal (typically a synthesizer).",
                                "",
                                "Inputs:",
                                "- Mod: Modulator input (voice/speech)",
                                "- Car: Carrier input (synthesizer)",
                                "- Shft: Formant shift (0.25 to 4.0)",
                                "- Mix: Dry/Wet balance (0.0 to 1.0)",
                                "",
                                "Output:",
                                "- Out: Vocoded audio",
                                "",
                                "Parameters:",
                                "- Formant Shift: Shifts the frequency bands",
                                "- Attack: Envelope follower attack time",
                                "- Release: Envelope follower release time",
                                "- Mix: Blend between dry carrier and vocoded signal" })
        .joinIntoString ("\n");
}

// The base class goes first because the comparison reads the sampleRate member. An unchanged rate
// skips the redesign of all the filters.
void VocoderModule::setSampleRate (float rate)
{
    Module::setSampleRate (rate);

    if (sampleRate != designedRate)
    {
        updateFilterCoefficients();
        updateEnvelopeCoefficients();
    }
}

// Nothing here is sized by the block, since process() works one sample at a time, so the base call
// is enough.
void VocoderModule::setBuffersize (int size)
{
    Module::setBuffersize (size);
}

// At 22050 Hz, for example, half the rate is 11025, so the 12000 Hz band is held at 0.49 * 22050 =
// 10804.5 Hz. Several top bands can end up on that same frequency.
double VocoderModule::playableFrequency (double frequency) const noexcept
{
    // Below 24 kHz the top bands would reach half the rate, where the band-pass
    // design breaks down; they are held just under it.
    return frequency <= sampleRate * 0.5 ? frequency : sampleRate * 0.49;
}

void VocoderModule::updateFilterCoefficients()
{
    // Returning before designedRate is set leaves the design marked as outstanding.
    if (! (sampleRate > 0.0))
        return;

    for (int i = 0; i < numBands; ++i)
    {
        auto& band = bands[(size_t) i];
        const float centre = bandFrequency (i);
        // Only the carrier side moves with the shift; the modulator is still measured at the
        // original centres. With a shift of 4, every band centred above 3000 Hz is held at 12000
        // Hz.
        const float carrierCentre = juce::jlimit (80.0f, 12000.0f, centre * formantShift);

        band.modulatorFilter.setCoefficients (juce::IIRCoefficients::makeBandPass (sampleRate, playableFrequency (centre), bandQ));
        band.carrierFilter.setCoefficients (juce::IIRCoefficients::makeBandPass (sampleRate, playableFrequency (carrierCentre), bandQ));
    }

    // This also stands for the envelope coefficients, so whoever calls this because of a new rate
    // must call updateEnvelopeCoefficients() too. A formant change needs the filters alone.
    designedRate = sampleRate;
}

void VocoderModule::updateEnvelopeCoefficients()
{
    if (! (sampleRate > 0.0))
        return;

    // One-pole smoothing factor that covers about 63% of a step in the given time. For 0.01 s at
    // 44100 Hz that is 1 - exp(-1 / 441), about 0.00227 per sample.
    const auto coefficient = [this] (float seconds) { return (float) (1.0 - std::exp (-1.0 / ((double) seconds * sampleRate))); };

    for (int k = 0; k < numBands; ++k)
    {
        // h grows from 0 in the lowest band to 31/64, about 0.484, in the highest. Attack thus
        // shortens from 10 ms to about 5.2 ms going up, while release lengthens from 50 ms to
        // about 74 ms.
        const float h = (float) k * 0.03125f * 0.5f;
        auto& band = bands[(size_t) k];
        band.attackCoefficient = coefficient ((1.0f - h) * attackTime);
        band.releaseCoefficient = coefficient ((1.0f + h) * releaseTime);
    }
}

void VocoderModule::process()
{
    if (pins.size() < numPins)
        return;

    juce::ScopedNoDenormals noDenormals;

    auto* out = pins[outPin];
    const int n = SoundPins::framesFor (out, bufferSize);
    if (n <= 0)
        return;

    float* output = out->buffer->getWritePointer (0);   // marks the output as not silent

    // The engine may set the rate without calling setSampleRate (the editor's broadcast).
    if (sampleRate > 0.0 && sampleRate != designedRate)
    {
        updateFilterCoefficients();
        updateEnvelopeCoefficients();
    }

    // A value that is not a number is ignored: stored, it would make every band NaN.
    float v = 0.0f;

    // A new shift redesigns 64 filters, so it is acted on only when the value differs. The mix
    // just enters the blend below and can be stored every time.
    if (SoundPins::readValue (pins[shiftPin], v) && ! std::isnan (v) && v != formantShift)
    {
        formantShift = juce::jlimit (0.25f, 4.0f, v);
        updateFilterCoefficients();
    }

    if (SoundPins::readValue (pins[mixPin], v) && ! std::isnan (v))
        mix = juce::jlimit (0.0f, 1.0f, v);

    const float* modulator = EffectPins::audioOf (EffectPins::firstSource (pins[modulatorPin]));
    const float* carrier = EffectPins::audioOf (EffectPins::firstSource (pins[carrierPin]));

    // The vocoder needs both signals, so one missing input gives silence, even for the dry part.
    // Filter states, envelopes and displayed levels stay as they were.
    if (modulator == nullptr || carrier == nullptr)
    {
        juce::FloatVectorOperations::clear (output, n);
        return;
    }

    for (int k = 0; k < n; ++k)
    {
        const float m = modulator[k];
        const float x = carrier[k];
        float sum = 0.0f;

        for (auto& band : bands)
        {
            // The absolute value turns the filtered modulator into a level the envelope can
            // follow.
            const float a = std::abs (band.modulatorFilter.processSingleSampleRaw (m));
            float e = band.envelope;
            // Moves e part of the way towards a, with the attack factor when the level rises and
            // the release factor when it falls.
            e += (a - e) * (a > e ? band.attackCoefficient : band.releaseCoefficient);
            band.envelope = e;
            sum += band.carrierFilter.processSingleSampleRaw (x) * e;
        }

        // Scaling by the root of the band count, not the count itself, keeps the sum from getting
        // too quiet. The limit applies to the wet part alone: a sum of 8 scales to about 1.41 and
        // is held at 1, while the dry carrier is not clipped.
        const float vocoded = juce::jlimit (-1.0f, 1.0f, sum / sqrtOfBandCount);
        output[k] = (1.0f - mix) * x + vocoded * mix;
    }

    // Published once after the loop to keep atomics out of the sample path. Relaxed order is
    // enough because each level stands alone and guards no other data.
    for (int i = 0; i < numBands; ++i)
        displayedEnvelopes[(size_t) i].store (bands[(size_t) i].envelope, std::memory_order_relaxed);
}

void VocoderModule::paint (juce::Graphics& g)
{
    Module::paint (g);

    g.setColour (juce::Colours::white);
    g.setFont (juce::Font (12.0f));
    g.drawText ("VOCODER", juce::Rectangle<int> (10, 45, 100, 20), juce::Justification::centred, true);

    g.setColour (juce::Colours::cyan.withAlpha ((juce::uint8) 0x99));
    for (int i = 0; i < numBands; ++i)
    {
        // A level of 1 gives a bar 50 pixels high, from the baseline at 120 up to 70, the top edge
        // of the frame drawn below. The last bar starts at 20 + 2.5 * 31 = 97.5, inside the right
        // edge at 102.
        const float h = displayedEnvelopes[(size_t) i].load (std::memory_order_relaxed) * 50.0f;
        g.fillRect (juce::Rectangle<float> (20.0f + 2.5f * (float) i, 120.0f - h, 1.5f, h));
    }

    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x4c));
    g.drawRect (juce::Rectangle<float> (18.0f, 70.0f, 84.0f, 52.0f), 1.0f);
}
