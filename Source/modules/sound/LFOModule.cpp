/*
 * Runs a phase from 0 up to 1 and turns it into one value per block. process() advances the phase
 * sample by sample, notes whether it wrapped, and evaluates the chosen shape at the phase reached
 * at the block's end. A gate event sets the phase back to 0 and draws a new random level; phase
 * and level are the state carried between blocks.
 */
#include "modules/sound/LFOModule.h"

#include "graph/Event.h"
#include "graph/Pin.h"
#include "modules/sound/PrefabSetup.h"
#include "modules/sound/SoundPins.h"

#include <cmath>

LFOModule::LFOModule (double sampleRateToUse, int bufferSizeToUse)
{
    PrefabSetup::apply (*this, sampleRateToUse, bufferSizeToUse, 120, 140, "LFO");
}

LFOModule::~LFOModule() = default;

void LFOModule::configurePins()
{
    addPin (Terminal::IN, SoundPins::make (Terminal::VALUE, "R", "Rate in Hz. Default 1.0 wenn nicht verbunden. Negative Werte werden geclamped.", this));
    addPin (Terminal::IN, SoundPins::make (Terminal::VALUE, "S", "Shape: 0=Sine, 1=Triangle, 2=Saw up, 3=Saw down, 4=Square, 5=Sample&Hold.", this));
    addPin (Terminal::IN, SoundPins::make (Terminal::EVENT, "T", "Sync-Trigger. Setzt die Phase auf 0 (Hard-Sync).", this));
    addPin (Terminal::OUT, SoundPins::make (Terminal::VALUE, "Bi", "Bipolarer Output -1..1.", this));
    addPin (Terminal::OUT, SoundPins::make (Terminal::VALUE, "Uni", "Unipolarer Output 0..1 (= bipolar * 0.5 + 0.5).", this));
}

void LFOModule::drawHeldValue()
{
    const auto r = (float) generator();
    // Maps the generator's 32-bit range to -1 ... 1; a draw from the middle of the range gives
    // about 0.
    heldValue = -1.0f + 2.0f * (r * 2.3283064e-10f);
    hasHeldValue = true;
}

void LFOModule::eventReceived (Event* event)
{
    // Takes ownership at once, so the event is freed whether or not it is a gate.
    std::unique_ptr<Event> owned (event);

    if (event != nullptr && event->type == Event::GATE && event->value > 0)
    {
        phase = 0.0;
        drawHeldValue();
    }
}

void LFOModule::process()
{
    if (sampleRate <= 0.0 || bufferSize <= 0 || pins.size() < 5)
        return;

    float rate = 1.0f;
    SoundPins::readValue (pins[0], rate);
    rate = juce::jlimit (0.0f, 200.0f, rate);

    float shapeValue = 0.0f;
    int shape = sine;
    // Rounded before it is bounded: 2.6 selects saw down, and 9 selects sample-and-hold. Without a
    // value the shape stays sine.
    if (SoundPins::readValue (pins[1], shapeValue))
        shape = juce::jlimit ((int) sine, (int) sampleAndHold, (int) std::round (shapeValue));

    const double step = (double) rate / sampleRate;
    bool wrapped = false;

    for (int i = 0; i < bufferSize; ++i)
    {
        phase += step;
        if (phase >= 1.0)
        {
            // Keeps the remainder instead of restarting at 0, so the rate does not drift at a
            // wrap.
            phase -= std::floor (phase);
            wrapped = true;
        }
    }

    const auto p = (float) phase;
    float output = 0.0f;

    switch (shape)
    {
        // At phase 0, 0.25 and 0.5 this gives -1, 0 and 1.
        case triangle:      output = 1.0f - 2.0f * std::abs (2.0f * p - 1.0f); break;
        case sawUp:         output = 2.0f * p - 1.0f; break;
        case sawDown:       output = 1.0f - 2.0f * p; break;
        case square:        output = p < 0.5f ? 1.0f : -1.0f; break;
        case sampleAndHold:
            // At most one draw per block, even when a fast rate wraps several times; the second
            // condition covers the first use before any wrap.
            if (wrapped || ! hasHeldValue)
                drawHeldValue();
            output = heldValue;
            break;
        case sine:
        default:            output = (float) std::sin (juce::MathConstants<double>::twoPi * phase); break;
    }

    SoundPins::writeValue (pins[3], output);
    SoundPins::writeValue (pins[4], output * 0.5f + 0.5f);
}

juce::String LFOModule::getDescription()
{
    return "Low-Frequency Oscillator. Pin S waehlt die Wellenform: 0=Sine, 1=Triangle, 2=Saw up, 3=Saw down, "
           "4=Square, 5=Sample-and-Hold. R = Rate in Hz (default 1.0). T = Hard-Sync Trigger (Phase auf 0). "
           "Outputs sind Bi (bipolar, -1..1) und Uni (unipolar, 0..1).";
}

void LFOModule::paint (juce::Graphics& g)
{
    Module::paint (g);
}
