/*
 * Filters a left and a right signal with one shared damping and two cutoffs, and writes low-pass,
 * high-pass, band-pass and notch outputs in a single pass. Property edits reach the listeners,
 * which bound them and store them in atomics; process() picks these up first, then reads the
 * control pins, redesigns the coefficients if something changed, and finally runs the sample loop.
 * The filter states live in the module and carry over from block to block, so the order of these
 * steps matters: a sample must not be computed with coefficients older than the settings.
 */
#include "modules/sound/StereoSVFilterModule.h"

#include "modules/sound/EffectPins.h"
#include "modules/sound/PrefabSetup.h"
#include "NumberText.h"

#include <cmath>

/** Keeps its own reference to a property value's source and listens to it. */
struct StereoSVFilterModule::Slope24Listener : public juce::Value::Listener
{
    // The copied juce::Value refers to the same source as the watched one, so edits made through
    // the property component arrive here and the destructor can unregister on its own copy.
    Slope24Listener (StereoSVFilterModule& owner, juce::Value& watched) : module (owner), value (watched)
    {
        value.addListener (this);
    }

    ~Slope24Listener() override { value.removeListener (this); }

    void valueChanged (juce::Value& changed) override
    {
        const bool on = changed.toString().getIntValue() > 0;

        if (on == module.requestedSlope24.load())
            return;

        // Writing the bool back turns an entry such as 5 into true. That can trigger this callback
        // again, and the comparison above then ends the round.
        module.requestedSlope24 = on;
        module.slopeValue->setValue (on);
    }

    StereoSVFilterModule& module;
    juce::Value value;
};

struct StereoSVFilterModule::SpreadListener : public juce::Value::Listener
{
    SpreadListener (StereoSVFilterModule& owner, juce::Value& watched) : module (owner), value (watched)
    {
        value.addListener (this);
    }

    ~SpreadListener() override { value.removeListener (this); }

    void valueChanged (juce::Value& changed) override
    {
        // NaN has to be caught before jlimit, whose comparisons would let it through. An entry of
        // 1.7 becomes 1, is written back below, and causes one more call that sets the same value
        // and so sends no further change.
        auto amount = NumberText::toFloat (changed.toString());
        amount = std::isnan (amount) ? 0.0f : juce::jlimit (0.0f, 1.0f, amount);

        module.requestedSpread = amount;
        module.spreadValue->setValue ((double) amount);
    }

    StereoSVFilterModule& module;
    juce::Value value;
};

//==============================================================================
StereoSVFilterModule::StereoSVFilterModule (double rate, int blockSize)
{
    PrefabSetup::apply (*this, rate, blockSize, 140, 200, "Stereo SVF");

    // Without a positive rate no design is made here. designedRate then stays 0, which makes
    // process() design the filter in its first block with a valid rate.
    if (rate > 0.0)
        updateCoefficients();
}

StereoSVFilterModule::~StereoSVFilterModule()
{
    // The listeners go before the values because valueChanged() writes through slopeValue and
    // spreadValue.
    slopeListener.reset();
    slopeValue.reset();
    spreadListener.reset();
    spreadValue.reset();
}

void StereoSVFilterModule::paint (juce::Graphics& g)
{
    Module::paint (g);
}

void StereoSVFilterModule::configurePins()
{
    const auto addInput = [this] (Terminal::TType type, const char* name, const char* description)
    {
        addPin (Terminal::IN, SoundPins::make (type, name, description, this));
    };
    const auto addOutput = [this] (const char* name, const char* description)
    {
        addPin (Terminal::OUT, SoundPins::make (Terminal::AUDIO, name, description, this));
    };

    // The order of these calls must match PinNumber, since process() finds its pins by those
    // indices.
    addInput (Terminal::AUDIO, "InL", "Audio-Eingang Links.");
    addInput (Terminal::AUDIO, "InR", "Audio-Eingang Rechts.");
    addInput (Terminal::VALUE, "F", "Cutoff in Hz. Default 1000 wenn nicht verbunden.");
    addInput (Terminal::VALUE, "Q", "Resonanz / Q. 0.5..20 sinnvoll, hoch -> Selbst-Oszillation.");
    addInput (Terminal::VALUE, "Mod", "Multiplikativer Cutoff-Modulator. cutoff = F * Mod.");
    addInput (Terminal::VALUE, "Drive", "0..1, Tanh-Saturation am Input mit Gain-Kompensation.");
    addOutput ("LP_L", "Lowpass Links.");
    addOutput ("LP_R", "Lowpass Rechts.");
    addOutput ("HP_L", "Highpass Links.");
    addOutput ("HP_R", "Highpass Rechts.");
    addOutput ("BP_L", "Bandpass Links.");
    addOutput ("BP_R", "Bandpass Rechts.");
    addOutput ("N_L", "Notch Links (= LP + HP).");
    addOutput ("N_R", "Notch Rechts (= LP + HP).");

    createProperties();
}

juce::String StereoSVFilterModule::getCategory()
{
    return "Filter";
}

juce::String StereoSVFilterModule::getDescription()
{
    return "Stereo State-Variable Filter (TPT). InL/InR + F/Q/Mod/Drive. Outputs: LP_L/LP_R, HP_L/HP_R, BP_L/BP_R, "
           "N_L/N_R - alle Modi parallel. Properties: 24dB-Kaskade, Stereo-Spread (Cutoff-Versatz L/R fuer "
           "Stereo-Charakter).";
}

void StereoSVFilterModule::createProperties()
{
    // Old listeners are dropped before the values they write to are replaced. The new values start
    // from the requested settings, so calling this again keeps what the user chose.
    slopeListener.reset();
    spreadListener.reset();

    slopeValue = std::make_unique<juce::Value> (juce::var (requestedSlope24.load()));
    slopeListener = std::make_unique<Slope24Listener> (*this, *slopeValue);
    spreadValue = std::make_unique<juce::Value> (juce::var ((double) requestedSpread.load()));
    spreadListener = std::make_unique<SpreadListener> (*this, *spreadValue);
}

juce::Array<juce::PropertyComponent*>* StereoSVFilterModule::getProperties()
{
    // Clearing only empties the list of raw pointers and deletes no component; each call makes a
    // new pair. Before createProperties() has run the list is returned empty.
    properties.clear();

    if (slopeValue == nullptr)
        return &properties;

    slopeComponent = new juce::BooleanPropertyComponent (*slopeValue, "Slope", "24 dB");
    spreadComponent = new juce::SliderPropertyComponent (*spreadValue, "Spread", 0.0, 1.0, 0.01);
    properties.add (slopeComponent);
    properties.add (spreadComponent);
    return &properties;
}

void StereoSVFilterModule::updateCoefficients() noexcept
{
    // The product of cutoff and modulation is bounded first and then offset by up to 10 percent
    // per side: a bounded fc of 1000 Hz with a spread of 0.5 gives 950 Hz left and 1050 Hz right.
    const double fc = SVFilterCore::boundCutoff ((double) parameters.cutoff * (double) parameters.modulation, sampleRate);
    k = SVFilterCore::dampingFor (parameters.resonance);
    left = SVFilterCore::design ((1.0 - 0.1 * spread) * fc, sampleRate, k);
    right = SVFilterCore::design ((1.0 + 0.1 * spread) * fc, sampleRate, k);
    designedRate = sampleRate;
}

void StereoSVFilterModule::applyRequestedSettings() noexcept
{
    // The second stage does not run while the slope is off, so its state is zeroed on a switch;
    // otherwise it would resume with memory of old audio.
    if (const bool on = requestedSlope24.load(); on != slope24)
    {
        slope24 = on;
        stage2Left = {};
        stage2Right = {};
    }

    if (const float amount = requestedSpread.load(); amount != spread)
    {
        spread = amount;
        designedRate = 0.0;  // recompute below
    }
}

void StereoSVFilterModule::process()
{
    if (pins.size() < numPins || ! (sampleRate > 0.0) || bufferSize <= 0)
        return;

    // Feedback states that decay towards zero would otherwise reach denormal numbers, which are
    // slow to compute on many processors.
    juce::ScopedNoDenormals noDenormals;
    applyRequestedSettings();

    const bool changed = parameters.read (pins[fPin], pins[qPin], pins[modPin]);

    // Without exactly one connection the previous drive stays in force.
    if (float incoming = 0.0f; SoundPins::readValue (pins[drivePin], incoming))
        drive = std::isnan (incoming) ? 0.0f : juce::jlimit (0.0f, 1.0f, incoming);

    if (changed || designedRate != sampleRate)
        updateCoefficients();

    // The sample loop writes all eight outputs without further checks, so one missing buffer ends
    // the block here.
    for (int p = lpLeft; p < numPins; ++p)
        if (pins[(size_t) p]->buffer == nullptr)
            return;

    const auto* leftIn = EffectPins::firstSource (pins[inLeft]);
    const auto* rightIn = EffectPins::firstSource (pins[inRight]);

    // With no input the outputs are silenced once, and the filter states stay as they are until a
    // source is connected.
    if (leftIn == nullptr && rightIn == nullptr)
    {
        for (int p = lpLeft; p < numPins; ++p)
            SoundPins::clearOnce (pins[(size_t) p]);
        return;
    }

    // A single cabled input feeds both channels.
    const float* leftSource = EffectPins::audioOf (leftIn != nullptr ? leftIn : rightIn);
    const float* rightSource = EffectPins::audioOf (rightIn != nullptr ? rightIn : leftIn);
    if (leftSource == nullptr || rightSource == nullptr)
        return;

    // getWritePointer() also removes the buffer's cleared mark, so clearOnce() will act again when
    // the inputs are later unplugged.
    const auto out = [this] (int p) { return pins[(size_t) p]->buffer->getWritePointer (0); };
    float* lpL = out (lpLeft);   float* lpR = out (lpRight);
    float* hpL = out (hpLeft);   float* hpR = out (hpRight);
    float* bpL = out (bpLeft);   float* bpR = out (bpRight);
    float* nL = out (notchLeft); float* nR = out (notchRight);

    const int n = SoundPins::framesFor (pins[lpLeft], bufferSize);
    const bool driven = drive > 0.0f;
    // Dividing by tanh(v) keeps an input of 1 at 1 while quieter samples are lifted. With drive
    // 0.5, v is 3 and an input of 0.1 becomes about 0.29. At drive 0 the tanh is skipped
    // altogether and the signal stays linear.
    const double v = 1.0 + 4.0 * (double) drive;
    const double compensation = driven ? std::tanh (v) : 1.0;

    for (int i = 0; i < n; ++i)
    {
        double xL = leftSource[i], xR = rightSource[i];

        if (driven)
        {
            xL = std::tanh (v * xL) / compensation;
            xR = std::tanh (v * xR) / compensation;
        }

        const auto l = SVFilterCore::tick (xL, left, k, stage1Left);
        const auto r = SVFilterCore::tick (xR, right, k, stage1Right);
        double lowL = l.lp, lowR = r.lp;

        // Only the low-pass output gets the second stage, which reuses the channel's coefficients
        // with its own state. High-pass, band-pass and notch keep using the first stage, hence
        // l.lp and not lowL in the notch sum.
        if (slope24)
        {
            lowL = SVFilterCore::tick (l.lp, left, k, stage2Left).lp;
            lowR = SVFilterCore::tick (r.lp, right, k, stage2Right).lp;
        }

        lpL[i] = (float) lowL;       lpR[i] = (float) lowR;
        hpL[i] = (float) l.hp;       hpR[i] = (float) r.hp;
        bpL[i] = (float) l.bp;       bpR[i] = (float) r.bp;
        nL[i] = (float) (l.lp + l.hp); nR[i] = (float) (r.lp + r.hp);
    }
}
