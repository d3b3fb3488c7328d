/*
 * Combines two input meshes and caches the result. Each run of process() compares the input
 * pointers with those of the last build, rebuilds mergedMesh if either differs, and then offers it
 * on the output pin.
 */
#include "modules/control/MergeGeometryModule.h"

#include "modules/control/ControlIcon.h"
#include "modules/control/ControlPins.h"
#include "modules/control/GeometryPins.h"

void MergeGeometryModule::configurePins()
{
    ControlPins::add (*this, { { Terminal::IN, Terminal::GEOMETRY, "Geom1" },
                               { Terminal::IN, Terminal::GEOMETRY, "Geom2" },
                               { Terminal::OUT, Terminal::GEOMETRY, "Out" } });
}

juce::String MergeGeometryModule::getCategory()      { return "Geometry"; }
juce::String MergeGeometryModule::getDescription()   { return "Merges two geometries into one"; }

void MergeGeometryModule::paint (juce::Graphics& g)
{
    Module::paint (g);
    ControlIcon::draw (*this, g);
}

void MergeGeometryModule::process()
{
    if (pins.size() < 3)
        return;

    auto a = GeometryPins::readMesh (pins[0]);
    auto b = GeometryPins::readMesh (pins[1]);

    // Identity is compared, not content. Keeping both inputs in meshA and meshB also stops a freed
    // mesh's address from being reused by a new one, which would look unchanged.
    if (a != meshA || b != meshB)
    {
        meshA = std::move (a);
        meshB = std::move (b);

        if (meshA != nullptr && meshB != nullptr)
        {
            auto vertices = meshA->vertices;
            vertices.insert (vertices.end(), meshB->vertices.begin(), meshB->vertices.end());

            auto indices = meshA->indices;
            // B's indices count from its own first vertex: if A has 4 vertices, B's triangle 0, 1,
            // 2 becomes 4, 5, 6.
            const auto offset = static_cast<std::uint32_t> (meshA->vertexCount);
            indices.reserve (indices.size() + meshB->indices.size());

            for (auto vertexIndex : meshB->indices)
                indices.push_back (vertexIndex + offset);

            mergedMesh = Geometry::share (Geometry (std::move (vertices), std::move (indices)));
        }
        else if (const auto& only = meshA != nullptr ? meshA : meshB; only != nullptr)
        {
            // A copy with its own identity: the input mesh itself is never handed on.
            mergedMesh = Geometry::share (Geometry (only->vertices, only->indices));
        }
        else
        {
            mergedMesh = nullptr;
        }
    }

    // Checked even when nothing was rebuilt, so a pin holding another mesh gets the merged one
    // back.
    if (pins[2]->mesh != mergedMesh)
        pins[2]->mesh = mergedMesh;
}
