#pragma once

#include <vector>

/** A triangle mesh as the geometry pins carry it: vertexCount vertices of six
    floats each (position x, y, z, then colour red, green, blue in 0...1) and
    indexCount vertex numbers, three per triangle. The module that builds a
    mesh owns it; pins and readers keep plain pointers. Message thread builds,
    audio thread reads. */
struct Geometry
{
    Geometry() = default;

    /** Takes the arrays and sets both counts from them (a partial last vertex is not counted). */
    Geometry (std::vector<float> vertexData, std::vector<int> indexData);

    static constexpr int floatsPerVertex = 6;

    int vertexCount = 0;
    int indexCount = 0;
    std::vector<float> vertices;
    std::vector<int> indices;
};
