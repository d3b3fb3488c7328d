/*
 * Applies scale, rotation and translation to a copy of the input mesh and hands the result on as a
 * shared mesh. process() compares its inputs with those kept from the block before and calls
 * rebuild() on a difference. rebuild() raises a flag that the timer turns into a change message,
 * so several rebuilds within one period give a single message.
 */
#include "modules/control/TransformGeometryModule.h"

#include "modules/control/ControlIcon.h"
#include "modules/control/ControlPins.h"
#include "modules/control/GeometryPins.h"

#include <cmath>

TransformGeometryModule::TransformGeometryModule()
{
    startTimer (announcePeriodMs);
}

TransformGeometryModule::~TransformGeometryModule()
{
    stopTimer();
}

void TransformGeometryModule::configurePins()
{
    ControlPins::add (*this, { { Terminal::IN, Terminal::GEOMETRY, "Geom" },
                               { Terminal::IN, Terminal::VECTOR, "T" },
                               { Terminal::IN, Terminal::VECTOR, "R" },
                               { Terminal::IN, Terminal::VECTOR, "S" },
                               { Terminal::OUT, Terminal::GEOMETRY, "Out" } });
}

juce::String TransformGeometryModule::getCategory()      { return "Geometry"; }
juce::String TransformGeometryModule::getDescription()   { return "Transforms geometry with translation, rotation and scale"; }

void TransformGeometryModule::paint (juce::Graphics& g)
{
    Module::paint (g);
    ControlIcon::draw (*this, g);
}

// For p (1, 0, 0), scale (2, 1, 1), rotation (0, 0, 90) and translation (0, 0, 5), scaling gives
// (2, 0, 0), the turn about Z gives (0, 2, 0) and the move gives (0, 2, 5), up to rounding.
Vector3 TransformGeometryModule::transform (Vector3 p, Vector3 t, Vector3 r, Vector3 s) noexcept
{
    constexpr float toRadians = 3.1415927f / 180.0f;
    float x = p.x * s.x, y = p.y * s.y, z = p.z * s.z;

    const float a = r.x * toRadians, b = r.y * toRadians, c = r.z * toRadians;

    // Both results need the old y and z, so neither is overwritten until both are computed; the
    // turns below do the same.
    const float y1 = y * std::cos (a) - z * std::sin (a);
    const float z1 = y * std::sin (a) + z * std::cos (a);
    y = y1;
    z = z1;

    const float x2 = x * std::cos (b) + z * std::sin (b);
    const float z2 = -x * std::sin (b) + z * std::cos (b);
    x = x2;
    z = z2;

    const float x3 = x * std::cos (c) - y * std::sin (c);
    const float y3 = x * std::sin (c) + y * std::cos (c);

    return { x3 + t.x, y3 + t.y, z + t.z };
}

void TransformGeometryModule::process()
{
    if (pins.size() < 5)
        return;

    bool changed = false;

    // Compares pointers, not vertices: a new mesh with equal content also causes a rebuild.
    if (auto current = GeometryPins::readMesh (pins[0]); current != inputMesh)
    {
        inputMesh = std::move (current);
        changed = true;
    }

    // Every input is looked at in every block; an absent one returns to its default.
    const auto follow = [&changed] (const Pin* input, Vector3& kept, Vector3 absent)
    {
        const auto* v = GeometryPins::readVector (input);
        const auto wanted = v != nullptr ? *v : absent;

        if (wanted != kept)
        {
            kept = wanted;
            changed = true;
        }
    };

    follow (pins[1], translation, {});
    follow (pins[2], rotation, {});
    follow (pins[3], scale, { 1.0f, 1.0f, 1.0f });

    // Vectors that change while no mesh is present are not lost: a mesh arriving later is itself a
    // change and is built with them.
    if (changed && inputMesh != nullptr)
        rebuild();

    if (pins[4]->mesh != outputMesh)
        pins[4]->mesh = outputMesh;
}

void TransformGeometryModule::rebuild()
{
    const auto& source = *inputMesh;
    Geometry built (source.vertices, source.indices);

    // The bound stops before an incomplete last vertex. The position is the first three floats of
    // each vertex.
    for (size_t i = 0; i + Geometry::floatsPerVertex <= built.vertices.size(); i += Geometry::floatsPerVertex)
    {
        const auto p = transform ({ built.vertices[i], built.vertices[i + 1], built.vertices[i + 2] }, translation, rotation, scale);
        built.vertices[i] = p.x;
        built.vertices[i + 1] = p.y;
        built.vertices[i + 2] = p.z;
    }

    // The mesh it replaces lives on while a pin, a consumer or the viewer holds it.
    outputMesh = Geometry::share (std::move (built));
    ++rebuilds;
    rebuiltSinceAnnounced = true;
}

void TransformGeometryModule::timerCallback()
{
    // Reads and clears in one step, so a rebuild that finishes just afterwards is announced on the
    // next tick.
    if (rebuiltSinceAnnounced.exchange (false))
        sendChangeMessage();
}
