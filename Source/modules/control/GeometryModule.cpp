#include "modules/control/GeometryModule.h"

#include "modules/control/ControlPins.h"

void GeometryModule::configurePins()
{
    ControlPins::add (*this, { { Terminal::IN, Terminal::VECTOR, "T" },
                               { Terminal::IN, Terminal::VECTOR, "R" },
                               { Terminal::IN, Terminal::VECTOR, "S" },
                               { Terminal::IN, Terminal::GEOMETRY, "Geom" } });
}

juce::String GeometryModule::getCategory()   { return "Math"; }
