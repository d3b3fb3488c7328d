/*
 * Carries a placement and a mesh between two threads under a spin lock, and builds the matrices
 * that place and project that mesh. update stores each frame and raises needsRebind when the mesh
 * pointer changes; takeForRender lowers the flag as it hands the mesh over. The matrix functions
 * are static and share no state: the element at a row and column sits at index column * 4 + row,
 * and multiply (a, b) gives a matrix that applies b first.
 */
#include "ui/patch/GeometryViewModel.h"

#include <cmath>

namespace
{
using Matrix = GeometryViewModel::Matrix;

Matrix identity() noexcept
{
    return { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1 };
}

Matrix translation (float x, float y, float z) noexcept
{
    auto m = identity();
    m[12] = x;
    m[13] = y;
    m[14] = z;
    return m;
}

// Rotations of a right-handed system, counter-clockwise looking down the axis.
Matrix rotationX (float a) noexcept
{
    // The second group of four is the image of the y axis: at a = pi / 2 it is (0, 1, 0) turned
    // into (0, 0, 1).
    const float c = std::cos (a), s = std::sin (a);
    return { 1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1 };
}

Matrix rotationY (float a) noexcept
{
    const float c = std::cos (a), s = std::sin (a);
    return { c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1 };
}

Matrix rotationZ (float a) noexcept
{
    const float c = std::cos (a), s = std::sin (a);
    return { c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1 };
}
}

void GeometryViewModel::update (const GeometryViewFrame& frame)
{
    const juce::SpinLock::ScopedLockType hold (lock);

    placement.rotation = frame.rotation.value_or (Vector { 0.0f, 0.0f, 0.0f });
    if (frame.translation)
        placement.translation = *frame.translation;
    if (frame.scale)
        placement.scale = *frame.scale;

    // Meshes are compared by pointer, so an equal mesh in another object is uploaded again, while
    // a mesh changed in place would go unnoticed.
    if (frame.mesh != mesh)
    {
        mesh = frame.mesh;
        needsRebind = true;
    }
}

GeometryViewModel::Placement GeometryViewModel::takeForRender (std::shared_ptr<const GeometryMesh>& meshToUpload)
{
    const juce::SpinLock::ScopedLockType hold (lock);
    meshToUpload = needsRebind.exchange (false) ? mesh : nullptr;
    return placement;
}

GeometryViewModel::Placement GeometryViewModel::getPlacement() const
{
    const juce::SpinLock::ScopedLockType hold (lock);
    return placement;
}

GeometryViewModel::Matrix GeometryViewModel::multiply (const Matrix& a, const Matrix& b) noexcept
{
    Matrix result {};
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row)
        {
            float sum = 0.0f;
            // For row 0, column 3 this adds a[0] * b[12], a[4] * b[13], a[8] * b[14] and a[12] *
            // b[15].
            for (int k = 0; k < 4; ++k)
                sum += a[(size_t) (k * 4 + row)] * b[(size_t) (column * 4 + k)];
            result[(size_t) (column * 4 + row)] = sum;
        }
    return result;
}

GeometryViewModel::Matrix GeometryViewModel::modelMatrix (const Placement& p) noexcept
{
    auto m = translation (p.translation[0], p.translation[1], p.translation[2]);
    m = multiply (m, rotationY (p.rotation[1]));
    m = multiply (m, rotationX (p.rotation[0]));
    m = multiply (m, rotationZ (p.rotation[2]));

    // Scale is the rightmost factor, so it acts first, along the mesh's own axes; further left it
    // would skew a rotated mesh.
    Matrix scale = identity();
    scale[0] = p.scale[0];
    scale[5] = p.scale[1];
    scale[10] = p.scale[2];
    return multiply (m, scale);
}

GeometryViewModel::Matrix GeometryViewModel::projectionMatrix (float aspect) noexcept
{
    constexpr float nearPlane = 0.1f, farPlane = 100.0f;
    const float f = 1.0f / std::tan (juce::degreesToRadians (45.0f) * 0.5f);
    Matrix m {};
    m[0] = f / aspect;
    m[5] = f;
    // With m[14] this maps the near plane to -1 and the far plane to 1: at z = -0.1, about 0.1002
    // - 0.2002 = -0.1, divided by w = 0.1.
    m[10] = (farPlane + nearPlane) / (nearPlane - farPlane);
    m[11] = -1.0f;
    m[14] = 2.0f * farPlane * nearPlane / (nearPlane - farPlane);
    return m;
}

GeometryViewModel::Matrix GeometryViewModel::viewMatrix() noexcept
{
    return translation (0.0f, 0.0f, -3.0f);
}

GeometryViewModel::Vector GeometryViewModel::transformPoint (const Matrix& m, const Vector& p) noexcept
{
    float out[4];
    for (int row = 0; row < 4; ++row)
        out[row] = m[(size_t) row] * p[0] + m[(size_t) (4 + row)] * p[1] + m[(size_t) (8 + row)] * p[2] + m[(size_t) (12 + row)];

    // A point in the camera's own plane projects to w = 0; it is left undivided.
    const float w = out[3] != 0.0f ? out[3] : 1.0f;
    return { out[0] / w, out[1] / w, out[2] / w };
}
