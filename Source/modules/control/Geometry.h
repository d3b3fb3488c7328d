#pragma once

#include <cstdint>
#include <memory>
#include <vector>

/** A triangle mesh as the geometry pins carry it: vertexCount vertices of six
    floats each (position x, y, z, then colour red, green, blue in 0...1) and
    indexCount vertex numbers, three per counter-clockwise triangle. A mesh is
    never changed once built: a module with a new result builds a new one.
    Meshes are shared between their builder, the pins and their readers, and
    each carries an identity that no other mesh of the program run has. */
struct Geometry
{
    Geometry();

    /** Takes the arrays and sets both counts from them (a partial last vertex is not counted). */
    Geometry (std::vector<float> vertexData, std::vector<std::uint32_t> indexData);

    static constexpr int floatsPerVertex = 6;

    /** A new mesh, shared and read-only from here on. */
    static std::shared_ptr<const Geometry> share (Geometry&& built);

    const std::uint64_t identity;
    int vertexCount = 0;
    int indexCount = 0;
    std::vector<float> vertices;
    std::vector<std::uint32_t> indices;
};
