/*
 * Computes a torus as one interleaved vertex array plus a triangle list and wraps both in a shared
 * read-only mesh. The constructor builds it through buildInitialMesh(), and process() only passes
 * the finished pointer to output 0, so no geometry is computed per block. New radii or segment
 * counts take effect only when buildInitialMesh() runs again. The icon drawn by paint() does not
 * depend on the mesh.
 */
#include "modules/control/DonutModule.h"

#include "modules/control/ControlPins.h"

#include <cmath>

DonutModule::DonutModule()
{
    buildInitialMesh();
}

void DonutModule::buildInitialMesh()
{
    // At least one segment each way keeps the divisions by rings and steps below from dividing by
    // zero.
    const int rings = juce::jmax (1, ringSegments);
    const int steps = juce::jmax (1, tubeSegments);
    // Each ring stores its first tube position twice, once at either end. With the default 32 x 16
    // segments that gives 33 * 17 = 561 vertices.
    const int stride = steps + 1;

    std::vector<float> vertices;
    vertices.reserve (static_cast<size_t> ((rings + 1) * stride * Geometry::floatsPerVertex));

    // Float arithmetic throughout, as the viewer's vertex format holds it.
    for (int i = 0; i <= rings; ++i)
    {
        const float u = (static_cast<float> (i) / static_cast<float> (rings)) * 6.2831855f;

        for (int j = 0; j <= steps; ++j)
        {
            const float v = (static_cast<float> (j) / static_cast<float> (steps)) * juce::MathConstants<float>::twoPi;
            // Distance from the y axis: with radii 1.0 and 0.4 it runs from 1.4 on the outer rim
            // (v = 0) to 0.6 on the inner one (v = pi).
            const float r = majorRadius + minorRadius * std::cos (v);

            // Red climbs from 0.5 to 1 around the ring and green does the same around the tube, so
            // both jump where the surface closes; the doubled seam vertices let each side keep its
            // own colour. Blue completes two waves per turn and meets itself.
            vertices.insert (vertices.end(), { r * std::cos (u),
                                               minorRadius * std::sin (v),
                                               r * std::sin (u),
                                               (static_cast<float> (i) / static_cast<float> (rings) + 1.0f) * 0.5f,
                                               0.5f + static_cast<float> (j) / static_cast<float> (2 * steps),
                                               (std::sin (2.0f * u) + 1.0f) * 0.5f });
        }
    }

    std::vector<std::uint32_t> indices;
    indices.reserve (static_cast<size_t> (rings * steps * 6));

    for (int i = 0; i < rings; ++i)
    {
        for (int j = 0; j < steps; ++j)
        {
            // a and b are the same tube position on neighbouring rings. With a stride of 17 the
            // first quad becomes the triangles 0, 17, 1 and 17, 18, 1.
            const auto a = static_cast<std::uint32_t> (stride * i + j);
            const auto b = a + static_cast<std::uint32_t> (stride);
            indices.insert (indices.end(), { a, b, a + 1, b, b + 1, a + 1 });
        }
    }

    mesh = Geometry::share (Geometry (std::move (vertices), std::move (indices)));
}

void DonutModule::process()
{
    // Comparing first avoids touching the shared pointer's reference counts in blocks where the
    // output already holds this mesh.
    if (auto* output = ControlPins::at (*this, 0))
        if (output->mesh != mesh)
            output->mesh = mesh;
}

void DonutModule::paint (juce::Graphics& g)
{
    Module::paint (g);

    const int w = getWidth();
    const int h = getHeight();
    // At 200 x 200 the radius is min (120, 200) / 2 - 10 = 50, around the centre (100, 100).
    const int r = juce::jmin (h - 80, w) / 2 - 10;
    const int cx = w / 2;
    const int cy = (h - 40) / 2 + 20;

    g.setColour (juce::Colours::orange);
    g.fillEllipse (static_cast<float> (cx - r), static_cast<float> (cy - r), static_cast<float> (2 * r), static_cast<float> (2 * r));
    // The hole is an opaque grey disc of half the radius painted over the orange one, so the order
    // of the two fills matters.
    const int inner = r / 2;
    g.setColour (juce::Colour (0xff2a2a2a));
    g.fillEllipse (static_cast<float> (cx - inner), static_cast<float> (cy - inner), static_cast<float> (2 * inner), static_cast<float> (2 * inner));
}

void DonutModule::configurePins()
{
    ControlPins::add (*this, { { Terminal::OUT, Terminal::GEOMETRY, "Geom" } });
}

juce::String DonutModule::getCategory()   { return "Graphics"; }
