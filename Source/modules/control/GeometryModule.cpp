#include "modules/control/GeometryModule.h"

#include "modules/control/ControlPins.h"
#include "modules/control/GeometryPins.h"

void GeometryModule::configurePins()
{
    ControlPins::add (*this, { { Terminal::IN, Terminal::VECTOR, "T" },
                               { Terminal::IN, Terminal::VECTOR, "R" },
                               { Terminal::IN, Terminal::VECTOR, "S" },
                               { Terminal::IN, Terminal::GEOMETRY, "Geom" } });
}

void GeometryModule::process()
{
    if (pins.size() < 4)
        return;

    auto current = GeometryPins::readMesh (pins[3]);

    if (current != mesh)
        mesh = std::move (current);

    const auto vectorOr = [] (const Pin* input, Vector3 absent)
    {
        const auto* v = GeometryPins::readVector (input);
        return v != nullptr ? *v : absent;
    };

    const Vector3 t = vectorOr (pins[0], {}), r = vectorOr (pins[1], {}), s = vectorOr (pins[2], { 1.0f, 1.0f, 1.0f });

    // Only tried: the viewer copies under the lock and holds it for a moment
    // only; a busy lock leaves the last snapshot standing for one block. A
    // mesh the viewer still holds stays alive in its copy.
    const juce::SpinLock::ScopedTryLockType lock (snapshotLock);

    if (lock.isLocked())
    {
        if (published.mesh != mesh)
            published.mesh = mesh;

        published.translation = t;
        published.rotation = r;
        published.scale = s;
    }
}

GeometryModule::Snapshot GeometryModule::getSnapshot() const
{
    const juce::SpinLock::ScopedLockType lock (snapshotLock);
    return published;
}

juce::String GeometryModule::getCategory()   { return "Math"; }
