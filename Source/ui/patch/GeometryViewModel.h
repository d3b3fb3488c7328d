#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

/** A mesh as the viewer uploads it: six floats per vertex (position x, y, z,
    colour r, g, b) and three vertex numbers per counter-clockwise triangle. */
struct GeometryMesh
{
    std::vector<float> vertices;
    std::vector<std::uint32_t> indices;
};

/** What the viewer reads from its module every 30 ms: the mesh on the module's
    geometry input (null: none) and the vectors on its T, R and S inputs, each
    absent when its input does not have exactly one connection. */
struct GeometryViewFrame
{
    using Vector = std::array<float, 3>;

    std::shared_ptr<const GeometryMesh> mesh;
    std::optional<Vector> translation, rotation, scale;
};

/** The geometry viewer's state between the message thread and the OpenGL
    render thread. The message thread takes frames (update); the render thread
    takes what it draws (takeForRender): the placement by value and, once per
    new mesh, the mesh itself. The render thread never sees the module: a mesh
    it holds is its own shared copy, so a deleted module cannot be read. */
class GeometryViewModel
{
public:
    using Vector = GeometryViewFrame::Vector;
    using Matrix = std::array<float, 16>;  // column-major, as OpenGL takes it

    struct Placement
    {
        Vector translation { 0.0f, 0.0f, 0.0f };
        Vector rotation { 0.0f, 0.0f, 0.0f };  // radians about x, y, z
        Vector scale { 1.0f, 1.0f, 1.0f };
    };

    /** Message thread. The rotation falls back to zero without its input,
        translation and scale keep their last values; a mesh other than the
        one last taken asks the render thread to upload it. */
    void update (const GeometryViewFrame& frame);

    /** Asks for the current mesh to be uploaded again (a new context). */
    void requestRebind() noexcept { needsRebind = true; }

    /** Render thread: the placement, and the mesh when an upload is due
        (otherwise null; the flag is taken in one exchange). */
    Placement takeForRender (std::shared_ptr<const GeometryMesh>& meshToUpload);

    Placement getPlacement() const;

    /** translation x Ry x Rx x Rz x scale: turns about z first, then x, then y. */
    static Matrix modelMatrix (const Placement& placement) noexcept;

    /** 45 degree vertical field of view, near 0.1, far 100. */
    static Matrix projectionMatrix (float aspect) noexcept;

    /** The camera: a translation by (0, 0, -3). */
    static Matrix viewMatrix() noexcept;

    static Matrix multiply (const Matrix& a, const Matrix& b) noexcept;

    /** a x (x, y, z, 1), divided by w. */
    static Vector transformPoint (const Matrix& m, const Vector& p) noexcept;

private:
    mutable juce::SpinLock lock;  // placement and mesh; held for copies only
    Placement placement;
    std::shared_ptr<const GeometryMesh> mesh;
    std::atomic<bool> needsRebind { false };
};
