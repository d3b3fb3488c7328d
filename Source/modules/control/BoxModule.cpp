/*
 * Builds one coloured cube and hands the same shared, constant mesh to its output pin, so no
 * geometry is created during processing.
 */
#include "modules/control/BoxModule.h"

#include "modules/control/ControlPins.h"

BoxModule::BoxModule()
{
    buildInitialMesh();
}

void BoxModule::buildInitialMesh()
{
    // Each vertex row is a position followed by a colour. Each index row is one face of two
    // triangles, wound counter-clockwise seen from outside; keep that order when editing.
    mesh = Geometry::share (Geometry ({ -0.5f, -0.5f,  0.5f,   1.0f, 0.0f, 0.0f,
                            0.5f, -0.5f,  0.5f,   0.0f, 1.0f, 0.0f,
                            0.5f,  0.5f,  0.5f,   0.0f, 0.0f, 1.0f,
                           -0.5f,  0.5f,  0.5f,   1.0f, 1.0f, 0.0f,
                           -0.5f, -0.5f, -0.5f,   1.0f, 0.0f, 1.0f,
                            0.5f, -0.5f, -0.5f,   0.0f, 1.0f, 1.0f,
                            0.5f,  0.5f, -0.5f,   1.0f, 1.0f, 1.0f,
                           -0.5f,  0.5f, -0.5f,   0.5f, 0.5f, 0.5f },
                         { 0, 1, 2,  2, 3, 0,
                           1, 5, 6,  6, 2, 1,
                           5, 4, 7,  7, 6, 5,
                           4, 0, 3,  3, 7, 4,
                           3, 2, 6,  6, 7, 3,
                           4, 5, 1,  1, 0, 4 }));
}

void BoxModule::process()
{
    // Assigning only on a difference avoids touching the shared reference count in each block.
    if (auto* output = ControlPins::at (*this, 0))
        if (output->mesh != mesh)
            output->mesh = mesh;
}

void BoxModule::configurePins()
{
    ControlPins::add (*this, { { Terminal::OUT, Terminal::GEOMETRY, "Geom" } });
}

juce::String BoxModule::getCategory()   { return "Math"; }
