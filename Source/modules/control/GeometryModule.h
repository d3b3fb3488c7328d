#pragma once

#include "graph/Module.h"
#include "graph/Vector3.h"
#include "modules/control/Geometry.h"

#include <atomic>
#include <memory>

/** The mesh pipeline's sink: holds the mesh on its Geom input for the mesh
    viewer, which places it by the vectors on T, R and S. process() runs on
    the audio thread; the viewer reads a snapshot on its own thread. */
class GeometryModule : public Module
{
public:
    /** What the viewer shows: the mesh (kept alive while the snapshot is
        held) and the three vectors of the last block. */
    struct Snapshot
    {
        std::shared_ptr<const Geometry> mesh;
        Vector3 translation, rotation, scale { 1.0f, 1.0f, 1.0f };
    };

    GeometryModule() = default;

    /** Takes the mesh of the Geom input (none unless it has exactly one
        connection) and the vectors, and publishes them for the viewer
        without waiting: a snapshot being read keeps the previous one until
        the next block. */
    void process() override;

    /** Any thread. */
    Snapshot getSnapshot() const;

    void configurePins() override;
    juce::String getCategory() override;

    std::shared_ptr<const Geometry> mesh;

private:
    mutable juce::SpinLock snapshotLock;
    Snapshot published;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GeometryModule)
};
