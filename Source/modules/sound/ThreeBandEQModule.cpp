/*
 * Runs a block of audio through three biquads in a row, each working on the result of the one
 * before. process() first passes the value pins through take(), which reports the settings that
 * really moved, then calls design() for the bands marked dirty and finally filter() for each band.
 * design() and filter() meet at the band's lock, while frequency, q, gain and dirty are used
 * outside it. The state in z1 and z2 carries over from block to block and across redesigns, so
 * blocks must arrive in order.
 */
#include "modules/sound/ThreeBandEQModule.h"

#include "modules/sound/EffectPins.h"
#include "modules/sound/PrefabSetup.h"

#include <cmath>

namespace
{
// Limits for one parameter, plus the distance it must move from its stored value before a redesign
// is worth doing.
struct Bounds
{
    float lower, upper, threshold;
};

// Indexed by band number, low to high, so the order must match the bands array.
const Bounds frequencyBounds[] = { { 20.0f, 500.0f, 0.1f }, { 200.0f, 5000.0f, 0.1f }, { 2000.0f, 20000.0f, 0.1f } };
const Bounds qBounds { 0.1f, 10.0f, 0.01f };
const Bounds gainBounds { 0.1f, 10.0f, 0.01f };

// Bounds a pin value and takes it into stored when it moved beyond the threshold.
bool take (float incoming, float& stored, const Bounds& bounds) noexcept
{
    // A NaN fails the first comparison and comes out of jmin still NaN, which leaves the next test
    // to reject it.
    const float bounded = incoming < bounds.lower ? bounds.lower : juce::jmin (incoming, bounds.upper);

    // Written as a negated "greater than" so that NaN also returns false and never reaches stored.
    // The distance is taken from the last accepted value, so slow drift adds up: with 100 Hz
    // stored, 100.05 is ignored but 100.2 is taken.
    if (! (std::abs (bounded - stored) > bounds.threshold))
        return false;

    stored = bounded;
    return true;
}
}

// Works out the unnormalised coefficients from shape, frequency, q and gain, then publishes them
// in one locked step. A gain of 1 gives a = 1, which makes numerator and denominator equal in all
// three shapes, so the band passes its input unchanged.
void ThreeBandEQModule::Band::design (double sampleRate)
{
    // The floor of 2 Hz keeps the angle, and with it the sine, from collapsing to zero.
    const double w0 = juce::MathConstants<double>::twoPi * std::max ((double) frequency, 2.0) / sampleRate;
    const double cs = std::cos (w0), sn = std::sin (w0);
    // The square root splits the linear gain between numerator and denominator: a gain of 4 gives
    // a = 2, and the peaking shape then reaches 2 * 2 = 4 at its centre. The tiny floor keeps a
    // above zero for the division by a below.
    const double a = (double) std::sqrt (std::max (gain, 1.0e-15f));
    // beta sets the slope of the two shelves and alpha the width of the peak; both divide by q,
    // which must not be zero.
    const double beta = std::sqrt (a) * sn / (double) q;
    const double alpha = sn / (2.0 * (double) q);

    double nb0, nb1, nb2, na0, na1, na2;

    switch (shape)
    {
        case Shape::lowShelf:
            na0 = (a + 1) + (a - 1) * cs + beta;
            nb0 = a * ((a + 1) - (a - 1) * cs + beta);
            nb1 = 2 * a * ((a - 1) - (a + 1) * cs);
            nb2 = a * ((a + 1) - (a - 1) * cs - beta);
            na1 = -2 * ((a - 1) + (a + 1) * cs);
            na2 = (a + 1) + (a - 1) * cs - beta;
            break;
        case Shape::highShelf:
            na0 = (a + 1) - (a - 1) * cs + beta;
            nb0 = a * ((a + 1) + (a - 1) * cs + beta);
            nb1 = -2 * a * ((a - 1) + (a + 1) * cs);
            nb2 = a * ((a + 1) + (a - 1) * cs - beta);
            na1 = 2 * ((a - 1) - (a + 1) * cs);
            na2 = (a + 1) - (a - 1) * cs - beta;
            break;
        case Shape::peaking:
        default:
            na0 = 1 + alpha / a;
            nb0 = 1 + alpha * a;
            nb1 = -2 * cs;
            nb2 = 1 - alpha * a;
            na1 = -2 * cs;
            na2 = 1 - alpha / a;
            break;
    }

    // Taken only after the trigonometry, so a running filter() is held up for just these few
    // stores and never sees half of a new set. z1 and z2 are left alone to keep the signal running
    // on.
    const juce::SpinLock::ScopedLockType hold (lock);
    // Dividing everything by na0 makes the leading denominator coefficient 1, which is why
    // filter() has no a0 term.
    b0 = (float) (nb0 / na0);
    b1 = (float) (nb1 / na0);
    b2 = (float) (nb2 / na0);
    a1 = (float) (na1 / na0);
    a2 = (float) (na2 / na0);
    ready = true;
}

// Filters in place with the transposed direct form II, which needs just two state values. The lock
// is held for the whole block, so a design() on another thread waits until it ends.
void ThreeBandEQModule::Band::filter (float* samples, int count)
{
    const juce::SpinLock::ScopedLockType hold (lock);

    // Before the first design() all coefficients are zero and would mute the signal; returning
    // here passes it through instead.
    if (! ready)
        return;

    for (int i = 0; i < count; ++i)
    {
        const float x = samples[i];
        const float y = b0 * x + z1;
        // z1 has to be updated before z2, because it needs the z2 of the previous sample.
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        samples[i] = y;
    }

    // Clears state too small to matter before it turns denormal. The negated test also catches
    // NaN, which would otherwise circulate through the feedback for good.
    if (! (std::abs (z1) > 1.0e-8f)) z1 = 0.0f;
    if (! (std::abs (z2) > 1.0e-8f)) z2 = 0.0f;
}

//==============================================================================
ThreeBandEQModule::ThreeBandEQModule (double rate, int blockSize)
{
    const Shape shapes[] = { Shape::lowShelf, Shape::peaking, Shape::highShelf };
    const float frequencies[] = { 100.0f, 1000.0f, 10000.0f };

    for (int b = 0; b < 3; ++b)
    {
        bands[b] = std::make_unique<Band>();
        bands[b]->shape = shapes[b];
        bands[b]->frequency = frequencies[b];
    }

    // Sized for the longest block any module is handed, so a larger engine block never overruns them.
    workA.setSize (1, Pin::maxBlockSize);
    workB.setSize (1, Pin::maxBlockSize);

    // Without a valid rate the bands stay undesigned and pass audio unchanged. dirty stays set
    // here, so process() designs the bands again once it has a source and a valid rate.
    if (rate > 0.0)
        for (auto& band : bands)
            band->design (rate);

    PrefabSetup::apply (*this, rate, blockSize, 160, 240, "3-Band EQ");
    PrefabSetup::labelAtTopLeft (*this);
}

ThreeBandEQModule::~ThreeBandEQModule() = default;

// process() finds pins by their PinNumber index, so this list has to keep the order of that enum,
// with frequency, Q and gain side by side for each band.
void ThreeBandEQModule::configurePins()
{
    SoundPins::addAll (*this, {
        { Terminal::AUDIO, Terminal::IN, "In", "Audio input for the 3-band equalizer." },
        { Terminal::AUDIO, Terminal::OUT, "Out", "Processed audio output from the 3-band equalizer." },
        { Terminal::VALUE, Terminal::IN, "LF", "Low band frequency control. Typical range [20..500] Hz." },
        { Terminal::VALUE, Terminal::IN, "LQ", "Low band Q-factor control. Typical range [0.1..10]." },
        { Terminal::VALUE, Terminal::IN, "LG", "Low band gain control. Typical range [0.1..10] (linear) or [-20..20] dB." },
        { Terminal::VALUE, Terminal::IN, "MF", "Mid band frequency control. Typical range [200..5000] Hz." },
        { Terminal::VALUE, Terminal::IN, "MQ", "Mid band Q-factor control. Typical range [0.1..10]." },
        { Terminal::VALUE, Terminal::IN, "MG", "Mid band gain control. Typical range [0.1..10] (linear) or [-20..20] dB." },
        { Terminal::VALUE, Terminal::IN, "HF", "High band frequency control. Typical range [2000..20000] Hz." },
        { Terminal::VALUE, Terminal::IN, "HQ", "High band Q-factor control. Typical range [0.1..10]." },
        { Terminal::VALUE, Terminal::IN, "HG", "High band gain control. Typical range [0.1..10] (linear) or [-20..20] dB." },
    }, this);
}

juce::String ThreeBandEQModule::getCategory()
{
    return "Filter";
}

juce::String ThreeBandEQModule::getDescription()
{
    return "3-Band Equalizer with Low, Mid, and High frequency bands. Each band has adjustable frequency, Q-factor, and gain controls.";
}

void ThreeBandEQModule::process()
{
    if (pins.size() < numPins)
        return;

    auto* out = pins[outPin];
    const float* source = EffectPins::audioOf (EffectPins::firstSource (pins[inPin]));

    // With no input the output is silenced and the parameter pins are not read; changes made
    // meanwhile are picked up when a source returns.
    if (source == nullptr)
    {
        SoundPins::clearOnce (out);
        return;
    }

    juce::ScopedNoDenormals noDenormals;

    for (int b = 0; b < 3; ++b)
    {
        auto& band = *bands[b];
        // Each band owns three consecutive pins starting at lfPin (2), so band 2 starts at 2 + 3 *
        // 2 = 8, which is hfPin.
        const int first = lfPin + 3 * b;

        // A parameter pin counts with any number of cables; the first one is read.
        if (auto* p = EffectPins::firstSource (pins[(size_t) first]); p != nullptr)
            band.dirty |= take (p->getValue(), band.frequency, frequencyBounds[b]);
        if (auto* p = EffectPins::firstSource (pins[(size_t) first + 1]); p != nullptr)
            band.dirty |= take (p->getValue(), band.q, qBounds);
        if (auto* p = EffectPins::firstSource (pins[(size_t) first + 2]); p != nullptr)
            band.dirty |= take (p->getValue(), band.gain, gainBounds);
    }

    for (auto& band : bands)
    {
        // Several changed settings in one block cost a single redesign. Without a valid rate dirty
        // stays set, so the change is not lost.
        if (band->dirty && sampleRate > 0.0)
        {
            band->design (sampleRate);
            band->dirty = false;
        }
    }

    const int n = juce::jmin (SoundPins::framesFor (out, bufferSize), workA.getNumSamples());
    float* a = workA.getWritePointer (0);
    float* b = workB.getWritePointer (0);

    // filter() overwrites its samples, so the source is copied first and the buffer being read
    // from stays intact for its other readers.
    juce::FloatVectorOperations::copy (a, source, n);
    bands[0]->filter (a, n);
    juce::FloatVectorOperations::copy (b, a, n);
    bands[1]->filter (b, n);
    juce::FloatVectorOperations::copy (a, b, n);
    bands[2]->filter (a, n);
    EffectPins::writeSamples (out, a, n);
}

// Draws from fixed coordinates alone and reads no band setting, in keeping with the constant that
// describeKeptDrawing() returns.
void ThreeBandEQModule::paintKeptDrawing (juce::Graphics& g)
{

    g.setColour (juce::Colours::white);
    g.drawRect (juce::Rectangle<float> (70.0f, 50.0f, 70.0f, 40.0f), 1.0f);

    // A fixed symbol of a response curve, not the response of the current settings.
    juce::Path curve;
    curve.startNewSubPath (70.0f, 70.0f);
    curve.lineTo (87.0f, 60.0f);
    curve.lineTo (105.0f, 63.0f);
    curve.lineTo (122.0f, 60.0f);
    curve.lineTo (140.0f, 70.0f);
    g.strokePath (curve, juce::PathStrokeType (1.5f));

    g.setFont (juce::Font (8.0f));
    g.drawText ("L", 75, 95, 10, 10, juce::Justification::centred);
    g.drawText ("M", 100, 95, 10, 10, juce::Justification::centred);
    g.drawText ("H", 125, 95, 10, 10, juce::Justification::centred);

    g.setFont (juce::Font (12.0f));
    g.drawText ("EQ", 95, 105, 20, 15, juce::Justification::centred);
}
