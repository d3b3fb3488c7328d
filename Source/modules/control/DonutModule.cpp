#include "modules/control/DonutModule.h"

#include "modules/control/ControlPins.h"

#include <cmath>

void DonutModule::buildInitialMesh()
{
    const int rings = juce::jmax (1, ringSegments);
    const int steps = juce::jmax (1, tubeSegments);
    const int stride = steps + 1;

    std::vector<float> vertices;
    vertices.reserve (static_cast<size_t> ((rings + 1) * stride * Geometry::floatsPerVertex));

    for (int i = 0; i <= rings; ++i)
    {
        const double a = juce::MathConstants<double>::twoPi * i / rings;

        for (int j = 0; j <= steps; ++j)
        {
            const double v = juce::MathConstants<double>::twoPi * j / steps;
            const double r = majorRadius + minorRadius * std::cos (v);

            vertices.insert (vertices.end(), { static_cast<float> (r * std::cos (a)),
                                               static_cast<float> (minorRadius * std::sin (v)),
                                               static_cast<float> (r * std::sin (a)),
                                               static_cast<float> ((static_cast<double> (i) / rings + 1.0) / 2.0),
                                               static_cast<float> (0.5 + static_cast<double> (j) / (2 * steps)),
                                               static_cast<float> ((std::sin (2.0 * a) + 1.0) / 2.0) });
        }
    }

    std::vector<int> indices;
    indices.reserve (static_cast<size_t> (rings * steps * 6));

    for (int i = 0; i < rings; ++i)
    {
        for (int j = 0; j < steps; ++j)
        {
            const int p = stride * i + j;
            const int q = stride * (i + 1) + j;
            indices.insert (indices.end(), { p, q, p + 1, q, q + 1, p + 1 });
        }
    }

    geometry = Geometry (std::move (vertices), std::move (indices));
}

void DonutModule::configurePins()
{
    ControlPins::add (*this, { { Terminal::OUT, Terminal::GEOMETRY, "Geom" } });
}

juce::String DonutModule::getCategory()   { return "Graphics"; }
