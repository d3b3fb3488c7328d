#include "modules/control/MergeGeometryModule.h"

#include "modules/control/ControlPins.h"

void MergeGeometryModule::configurePins()
{
    ControlPins::add (*this, { { Terminal::IN, Terminal::GEOMETRY, "Geom1" },
                               { Terminal::IN, Terminal::GEOMETRY, "Geom2" },
                               { Terminal::OUT, Terminal::GEOMETRY, "Out" } });
}

juce::String MergeGeometryModule::getCategory()   { return "Geometry"; }
