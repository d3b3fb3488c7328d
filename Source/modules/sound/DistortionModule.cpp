/*
 * Scales each sample by the drive, bends it with the selected curve and blends it with the dry
 * input. No curve remembers earlier samples, so the shaper's settings are the only state carried
 * between blocks. process() reads the setting pins after its audio loop, so a block is shaped with
 * one set of values throughout.
 */
#include "modules/sound/DistortionModule.h"

#include "modules/sound/EffectPins.h"
#include "modules/sound/PrefabSetup.h"

#include <cmath>

float DistortionModule::Shaper::shape (float x) const noexcept
{
    // Returns x and not the driven sample, so an unknown type bypasses the drive too.
    if (type < 1 || type > 8)
        return x;

    const float b = drive * x;

    switch (type)
    {
        case 1:
            if (b < -1.0f) return -clipLevel;
            if (b > 1.0f)  return clipLevel;
            // At b = 1 the cubic gives 2/3, the default clipLevel, so the curve joins the clipped
            // part without a jump.
            return b + b * b * b / -3.0f;
        case 2:
            return b < -1.0f ? -1.0f : std::min (b, 1.0f);
        case 3:
            return 1.5f * b + (-0.5f * b) * b * b;
        case 4:
            // The factor is 2/pi, which scales the arctangent into -1 to 1; b = 1 gives 0.5.
            return (float) ((double) std::atan (b) * 0.6366197723675814);
        case 5:
            // Adds drive times x squared, so the halves differ: with drive 2, x = 0.5 gives 1 and
            // x = -0.5 gives 0.
            return b * x + x;
        case 6:
        {
            const float t = foldThreshold;
            if (! (b > t || b < -t))
                return b;

            // Reflects the wave at the thresholds, with a period of 4t. For t = 1, b = 1.5 gives d
            // = 0.5 and a result of 0.5; b = 3 gives d = 2 and a result of -1.
            const float d = std::fmod (b - t, 4.0f * t);
            return std::abs (std::abs (d) - 2.0f * t) - t;
        }
        case 7:
        {
            // The square term makes the curve uneven: b = 1 gives 0.7, b = -1 gives -1.
            const float c = 0.15f * b * b;
            return b - c - c * b;
        }
        case 8:
        default:
        {
            // At b = 0 both exponentials in the numerator are 1, so silence stays silent.
            const double c = 0.686306 * (double) b;
            const double k = 1.0 + std::exp (-0.75 * std::sqrt (std::abs (c)));
            return (float) ((std::exp (c) - std::exp (-c * k)) / (std::exp (-c) + std::exp (c)));
        }
    }
}

//==============================================================================
DistortionModule::DistortionModule (double rate, int blockSize)
{
    PrefabSetup::apply (*this, rate, blockSize, 120, 140, "Distortion");
}

DistortionModule::~DistortionModule() = default;

void DistortionModule::paint (juce::Graphics& g)
{
    Module::paint (g);
}

void DistortionModule::configurePins()
{
    // Added in the order of PinNumber, which process() uses as indexes.
    addPin (Terminal::IN, SoundPins::make (Terminal::AUDIO, "In", "Audio input", this));
    addPin (Terminal::OUT, SoundPins::make (Terminal::AUDIO, "Out", "Audio output", this));
    addPin (Terminal::IN, SoundPins::make (Terminal::VALUE, "Drive", "Drive of the module. Typical range [0..5]", this));
    addPin (Terminal::IN, SoundPins::make (Terminal::VALUE, "Mix",
                                            "Mix factor determines how much of the distorion is being sent to the output. "
                                            "Typical range [0..1]", this));
    addPin (Terminal::IN, SoundPins::make (Terminal::VALUE, "Type", "Distortion type. Typical range [0..6]", this));
}

juce::String DistortionModule::getCategory()
{
    return "FX";
}

void DistortionModule::process()
{
    if (pins.size() < numPins)
        return;

    const int n = SoundPins::framesFor (pins[outPin], bufferSize);

    if (const float* in = EffectPins::audioOf (SoundPins::singleSource (pins[inPin])); in != nullptr && n >= 1)
    {
        float* out = pins[outPin]->buffer->getWritePointer (0);
        // With drive 4, type 2 and mix 0.25, an input of 0.5 is clipped to 1 and comes out as 0.75
        // * 0.5 + 0.25 * 1 = 0.625.
        const float mix = shaper.mix;

        for (int i = 0; i < n; ++i)
            out[i] = (1.0f - mix) * in[i] + mix * shaper.shape (in[i]);
    }
    else
    {
        EffectPins::writeZeros (pins[outPin], n);
    }

    // Taken after the audio, with no comparison: they sound from the next block on.
    float v = 0.0f;

    if (SoundPins::readValue (pins[drivePin], v))
        shaper.drive = v;
    if (SoundPins::readValue (pins[mixPin], v))
        shaper.mix = v;

    // Truncated toward zero; a value beyond any curve (or not a number) only has to
    // stay a valid int, since every type outside 1 ... 8 passes the input through.
    if (SoundPins::readValue (pins[typePin], v))
        shaper.type = std::isnan (v) ? 0 : (int) juce::jlimit (-1000.0f, 1000.0f, v);
}
