#pragma once

#include "graph/Module.h"
#include "graph/Vector3.h"
#include "modules/control/Geometry.h"

#include <atomic>
#include <memory>

/** Scales, rotates (degrees about X, then Y, then Z) and moves the mesh on
    its Geom input by the vectors on S, R and T, and offers the result as a
    new mesh. It rebuilds only when the input mesh or a vector changed.
    process() runs on the audio thread; rebuilds are announced to change
    listeners from the message thread, at most once per timer period, so the
    audio thread posts nothing. */
class TransformGeometryModule : public Module,
                                private juce::Timer
{
public:
    static constexpr int announcePeriodMs = 30;

    TransformGeometryModule();
    ~TransformGeometryModule() override;

    void process() override;
    void paint (juce::Graphics& g) override;
    void configurePins() override;
    juce::String getCategory() override;
    juce::String getDescription() override;

    /** The transformed position of p: scale, then Rx, Ry, Rz, then translation. */
    static Vector3 transform (Vector3 p, Vector3 translation, Vector3 rotationDegrees, Vector3 scale) noexcept;

    std::shared_ptr<const Geometry> inputMesh;
    std::shared_ptr<const Geometry> outputMesh;
    Vector3 translation, rotation, scale { 1.0f, 1.0f, 1.0f };

    /** Meshes built so far; a test's measure of "rebuilt only on change". */
    int getRebuildCount() const noexcept { return rebuilds.load(); }

private:
    void timerCallback() override;
    void rebuild();

    std::atomic<int> rebuilds { 0 };
    std::atomic<bool> rebuiltSinceAnnounced { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TransformGeometryModule)
};
