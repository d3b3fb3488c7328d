#include "modules/control/TransformGeometryModule.h"

#include "modules/control/ControlPins.h"

void TransformGeometryModule::configurePins()
{
    ControlPins::add (*this, { { Terminal::IN, Terminal::GEOMETRY, "Geom" },
                               { Terminal::IN, Terminal::VECTOR, "T" },
                               { Terminal::IN, Terminal::VECTOR, "R" },
                               { Terminal::IN, Terminal::VECTOR, "S" },
                               { Terminal::OUT, Terminal::GEOMETRY, "Out" } });
}

juce::String TransformGeometryModule::getCategory()   { return "Geometry"; }
