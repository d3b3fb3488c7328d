/*
 * Passes a stereo pair through a JUCE reverb. Each block first follows a changed engine rate, then
 * takes moved pin values into the stored parameters, and renders last, so new settings already
 * apply to that block. The stored parameters keep damping as it was read, while the reverb
 * receives a bounded copy.
 */
#include "modules/sound/ReverbModule.h"

#include "modules/sound/EffectPins.h"
#include "modules/sound/PrefabSetup.h"

#include <cmath>

namespace
{
// True when v is to be taken: it differs from stored (a NaN always differs).
bool differs (float v, float stored) noexcept
{
    return ! (v == stored);
}

// NaN is tested first because the comparisons in jlimit would let it through.
float unitRange (float v) noexcept
{
    return std::isnan (v) ? 0.0f : juce::jlimit (0.0f, 1.0f, v);
}
}

ReverbModule::ReverbModule (double rate, int blockSize)
    : reverb (std::make_unique<juce::Reverb>())
{
    parameters.roomSize = 0.5f;
    parameters.damping = 0.5f;
    parameters.wetLevel = 0.33f;
    parameters.dryLevel = 0.4f;
    parameters.width = 1.0f;
    parameters.freezeMode = 0.0f;

    PrefabSetup::apply (*this, rate, blockSize, 120, 150, "Reverb");
    PrefabSetup::labelAtTopLeft (*this);

    // Sized for the longest block any module is handed.
    work.setSize (2, Pin::maxBlockSize);
    work.clear();

    // With no positive rate yet, preparedRate stays 0 and process() sets the rate once there is
    // one.
    if (rate > 0.0)
    {
        reverb->setSampleRate (rate);
        preparedRate = rate;
    }

    // Handed over directly, so the update count still starts at 0.
    reverb->setParameters (parameters);
}

ReverbModule::~ReverbModule() = default;

void ReverbModule::paint (juce::Graphics& g)
{
    Module::paint (g);
}

void ReverbModule::configurePins()
{
    // The order mirrors PinNumber, whose values index pins in process().
    SoundPins::addAll (*this, {
        { Terminal::AUDIO, Terminal::IN, "L" },   { Terminal::AUDIO, Terminal::IN, "R" },
        { Terminal::AUDIO, Terminal::OUT, "L" },  { Terminal::AUDIO, Terminal::OUT, "R" },
        { Terminal::VALUE, Terminal::IN, "Da" },  { Terminal::VALUE, Terminal::IN, "Wet" },
        { Terminal::VALUE, Terminal::IN, "Dry" }, { Terminal::VALUE, Terminal::IN, "Si" },
        { Terminal::VALUE, Terminal::IN, "Fb" },
    }, this);
}

juce::String ReverbModule::getCategory()
{
    return "FX";
}

void ReverbModule::applyParameters()
{
    // Only the copy is limited: a damping of 3.0 reaches the reverb as 2.45, while getParameters()
    // still reports 3.0.
    auto handed = parameters;
    handed.damping = std::isnan (handed.damping) ? 0.0f : juce::jlimit (0.0f, maxStableDamping, handed.damping);
    reverb->setParameters (handed);
    ++parameterUpdates;
}

void ReverbModule::process()
{
    if (pins.size() < numPins)
        return;

    // A fading tail sinks into denormal numbers, which can be very slow to compute; they are
    // flushed to zero here.
    juce::ScopedNoDenormals noDenormals;

    // Retuned (its delay lines resized) only when the engine rate really changes.
    if (sampleRate > 0.0 && sampleRate != preparedRate)
    {
        reverb->setSampleRate (sampleRate);
        preparedRate = sampleRate;
    }

    struct Input { int pin; float* parameter; bool unitRange; };
    const Input inputs[] = { { dampingPin, &parameters.damping, false }, { wetPin, &parameters.wetLevel, true },
                             { dryPin, &parameters.dryLevel, true },     { sizePin, &parameters.roomSize, true },
                             { freezePin, &parameters.freezeMode, true } };

    // Each moved value is applied at once, so a block in which Wet and Dry both move counts two
    // updates.
    for (const auto& input : inputs)
    {
        float v = 0.0f;
        if (SoundPins::readValue (pins[(size_t) input.pin], v) && differs (v, *input.parameter))
        {
            *input.parameter = input.unitRange ? unitRange (v) : v;
            applyParameters();
        }
    }

    // Without both inputs the reverb does not run: its tail waits until they are back.
    EffectPins::runStereo (pins, inLeft, inRight, outLeft, outRight, work, bufferSize,
                           [this] (float* left, float* right, int n) { reverb->processStereo (left, right, n); });
}
