/*
 * Computes in * scale + offset for control values once per process call. The result is not
 * clamped, so it can leave the range of the input.
 */
#include "modules/control/AttenuverterModule.h"

#include "modules/control/ControlPins.h"
#include "modules/sound/PrefabSetup.h"

AttenuverterModule::AttenuverterModule()
{
    PrefabSetup::apply (*this, sampleRate, bufferSize, 120, 140, "Attenuverter");
}

void AttenuverterModule::configurePins()
{
    ControlPins::add (*this, { { Terminal::IN, Terminal::VALUE, "In", "Signal in (CV-Wert)." },
                               { Terminal::IN, Terminal::VALUE, "S", "Scale (signed). Negativ = invertieren. Default 1.0 wenn nicht verbunden." },
                               { Terminal::IN, Terminal::VALUE, "O", "Additiver Offset. Default 0.0 wenn nicht verbunden." },
                               { Terminal::OUT, Terminal::VALUE, "Out", "Skalierter und verschobener Wert." } });
}

juce::String AttenuverterModule::getCategory()   { return "Math"; }

juce::String AttenuverterModule::getDescription()
{
    return "Attenuverter: out = in * scale + offset. Scale ist signed (negative Werte invertieren), Offset additiv. "
           "Standard-CV-Util zum Anpassen von Modulationsamplitude/Bias.";
}

void AttenuverterModule::process()
{
    if (pins.size() < 4)
        return;

    // The fallbacks 1 for scale and 0 for offset are neutral, so with both in effect the input
    // passes unchanged. With in 0.5, scale -2 and offset 0.25 the output is -1 + 0.25 = -0.75.
    const auto in = ControlPins::readSingle (pins[0], 0.0f);
    const auto scale = ControlPins::readSingle (pins[1], 1.0f);
    const auto offset = ControlPins::readSingle (pins[2], 0.0f);
    ControlPins::write (pins[3], in * scale + offset);
}
