/*
 * Moves current towards the input by a limited amount once per block and writes it to the output.
 * The output is therefore a staircase with one step per block, not a ramp within the block. Rise
 * and fall times are read anew each time, so they can change during a glide.
 */
#include "modules/control/SlewLimiterModule.h"

#include "modules/control/ControlPins.h"
#include "modules/sound/PrefabSetup.h"

SlewLimiterModule::SlewLimiterModule (double sampleRateToUse, int bufferSizeToUse)
{
    PrefabSetup::apply (*this, sampleRateToUse, bufferSizeToUse, 120, 140, "Slew");
}

void SlewLimiterModule::configurePins()
{
    ControlPins::add (*this, { { Terminal::IN, Terminal::VALUE, "In", "Eingangs-CV." },
                               { Terminal::IN, Terminal::VALUE, "R", "Rise-Zeit in Sekunden pro Einheit. Default 0.1 wenn nicht verbunden." },
                               { Terminal::IN, Terminal::VALUE, "F", "Fall-Zeit in Sekunden pro Einheit. Default 0.1 wenn nicht verbunden." },
                               { Terminal::OUT, Terminal::VALUE, "Out", "Geslewter Wert." } });
}

juce::String SlewLimiterModule::getCategory()   { return "Math"; }

juce::String SlewLimiterModule::getDescription()
{
    return "Slew Limiter / Portamento. Begrenzt die Aenderungsrate des Eingangs auf 1 Einheit pro Rise- bzw. "
           "Fall-Zeit (Sekunden). Klassischer Glide-Effekt auf einer Pitch-CV.";
}

void SlewLimiterModule::process()
{
    if (pins.size() < 4 || sampleRate <= 0.0 || bufferSize <= 0)
        return;

    // Falling back to current makes the difference 0, so the output holds its value.
    const auto target = ControlPins::readSingle (pins[0], current);
    const auto rise = ControlPins::readSingle (pins[1], 0.1f);
    const auto fall = ControlPins::readSingle (pins[2], 0.1f);
    const auto blockSeconds = static_cast<float> (bufferSize) / static_cast<float> (sampleRate);
    const auto difference = target - current;

    // A NaN target or time would poison the state for good; such a block holds.
    if (std::isfinite (difference) && ! std::isnan (rise) && ! std::isnan (fall))
    {
        // The step is block time divided by seconds per unit: 480 frames at 48000 Hz last 0.01 s,
        // so a rise time of 0.1 moves 0.1 per block. Limiting it to difference stops it from
        // overshooting the target. The floor of 0.0001 keeps zero or negative times from dividing
        // by zero or reversing the direction.
        if (difference > 0.0f)
            current += juce::jmin (blockSeconds / juce::jmax (0.0001f, rise), difference);
        else if (difference < 0.0f)
            current += juce::jmax (-blockSeconds / juce::jmax (0.0001f, fall), difference);
    }

    ControlPins::write (pins[3], current);
}
