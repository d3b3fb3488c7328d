#include "modules/control/PitchToFrequencyModule.h"

#include "modules/control/ControlPins.h"
#include "modules/control/ControlIcon.h"

void PitchToFrequencyModule::configurePins()
{
    ControlPins::add (*this, { { Terminal::IN, Terminal::VALUE, "In" },
                               { Terminal::OUT, Terminal::VALUE, "Out" } });
}

juce::String PitchToFrequencyModule::getCategory()   { return "Math"; }

void PitchToFrequencyModule::paint (juce::Graphics& g)
{
    Module::paint (g);
    ControlIcon::draw (*this, g);
}

void PitchToFrequencyModule::process()
{
    if (pins.size() < 2 || ! ControlPins::hasSingleSource (pins[0]))
        return;

    const auto pitch = ControlPins::readSingle (pins[0], 0.0f);

    // The note is truncated toward zero; a NaN or infinite pitch keeps the
    // last frequency rather than reach an integer conversion.
    if (! std::isfinite (pitch))
        return;

    const auto note = static_cast<double> (std::trunc (juce::jlimit (-1000.0f, 1000.0f, pitch)));
    ControlPins::write (pins[1], static_cast<float> (440.0 * std::pow (2.0, (note - 69.0) / 12.0)));
}
