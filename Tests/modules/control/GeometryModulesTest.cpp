/*
 * Drives the geometry modules block by block and checks the meshes and vectors they offer on their
 * output pins. An input pin lists the output pins it reads from, so sources have to be processed
 * before their consumers for a change to travel through in one block. Meshes are shared and
 * constant: passing one on keeps the same pointer, while transforming or merging makes a new
 * object with its own identity. Two tests put the processing and the listener or reader on
 * different threads.
 */
#include "ControlTestRig.h"

#include "modules/control/BoxModule.h"
#include "modules/control/DonutModule.h"
#include "modules/control/GeometryModule.h"
#include "modules/control/MergeGeometryModule.h"
#include "modules/control/TransformGeometryModule.h"
#include "modules/control/VectorModule.h"

#include "Support/MessageLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>

using namespace controltest;

namespace
{
    void link (Pin* output, Pin* input) { input->connections.push_back (output); }

    // Adds a vector output owned by the rig and connects it to the input. The returned reference
    // stays valid while the rig lives, even when sources grows, because the pins are held by
    // pointer; tests change vectorValue through it between blocks.
    Pin& vectorSource (Rig& rig, Pin* input, Vector3 v)
    {
        auto& source = *rig.sources.emplace_back (std::make_unique<Pin> (Terminal::VECTOR));
        source.direction = Terminal::OUT;
        source.vectorValue = v;
        input->connections.push_back (&source);
        return source;
    }

    Vector3 positionOf (const Geometry& mesh, int vertex)
    {
        // A vertex starts with its position, followed by its colour, so vertex n begins at n x
        // floatsPerVertex.
        const auto* p = &mesh.vertices[(size_t) (vertex * Geometry::floatsPerVertex)];
        return { p[0], p[1], p[2] };
    }

    void expectNear (Vector3 actual, Vector3 expected, float tolerance = 1.0e-5f)
    {
        EXPECT_NEAR (actual.x, expected.x, tolerance);
        EXPECT_NEAR (actual.y, expected.y, tolerance);
        EXPECT_NEAR (actual.z, expected.z, tolerance);
    }

    /** A one-vertex mesh at p, for checking the transform's arithmetic. */
    std::shared_ptr<const Geometry> pointAt (Vector3 p)
    {
        return Geometry::share (Geometry ({ p.x, p.y, p.z, 0.25f, 0.5f, 0.75f }, { 0, 0, 0 }));
    }
}

TEST (GeometrySources, OfferTheirOwnMeshToEveryConsumerWithoutGivingItAway)
{
    auto donut = configured<DonutModule>();
    auto first = configured<GeometryModule>();
    auto second = configured<GeometryModule>();
    link (donut->pins[0], first->pins[3]);
    link (donut->pins[0], second->pins[3]);

    donut->process();
    first->process();
    second->process();

    // Compares pointers: both consumers hold the very mesh the donut holds, not equal copies.
    EXPECT_EQ (first->mesh, donut->mesh);
    EXPECT_EQ (second->mesh, donut->mesh);
    EXPECT_EQ (first->getSnapshot().mesh, donut->mesh);

    // Disconnected (or doubly connected): no mesh.
    first->pins[3]->connections.clear();
    first->process();
    EXPECT_EQ (first->mesh, nullptr);

    // A second link from the same donut already counts as two connections, and the mesh goes away.
    link (donut->pins[0], second->pins[3]);
    second->process();
    EXPECT_EQ (second->mesh, nullptr);
}

TEST (GeometrySources, DonutPaintsAnOrangeRing)
{
    auto donut = configured<DonutModule>();
    const auto image = donut->createComponentSnapshot (donut->getLocalBounds(), false);
    // The ring is centred at (60, 70) between radius 10 and 20. Probes at 15 sit in the middle of
    // the ring and the one at 24 lies well outside, away from blended edge pixels.
    const struct { int x, y; juce::Colour colour; } probes[] = {
        { 60, 70, juce::Colour (0xff2a2a2a) },  // inside the dark disc (radius 10)
        { 60 + 15, 70, juce::Colours::orange },  // on the ring
        { 60 - 15, 70, juce::Colours::orange },
        { 60, 70 - 15, juce::Colours::orange },
    };

    for (const auto& probe : probes)
        EXPECT_EQ (image.getPixelAt (probe.x, probe.y), probe.colour) << probe.x << "," << probe.y;

    EXPECT_NE (image.getPixelAt (60 + 24, 70), juce::Colours::orange);  // outside radius 20
}

TEST (VectorModule, ReadsEachInputOnlyWithExactlyOneConnection)
{
    auto vector = configured<VectorModule>();
    Rig rig;

    vector->process();
    EXPECT_EQ (vector->pins[3]->vectorValue, (Vector3 { 0.0f, 0.0f, 0.0f }));

    rig.valueInto (vector->pins[1], 2.5f);
    vector->process();
    EXPECT_EQ (vector->pins[3]->vectorValue, (Vector3 { 0.0f, 2.5f, 0.0f }));

    rig.valueInto (vector->pins[0], 1.0f);
    rig.valueInto (vector->pins[0], 3.0f);  // two connections: absent
    vector->process();
    EXPECT_EQ (vector->pins[3]->vectorValue, (Vector3 { 0.0f, 2.5f, 0.0f }));
}

TEST (TransformGeometry, RotatesScalesAndMovesRightHandedInTheStatedOrder)
{
    const Vector3 p { 0.3f, -0.7f, 1.1f };
    // The single turns give (x, -z, y), (z, y, -x) and (-y, x, z). The last case fixes the order:
    // scaling gives (0.6, -2.1, 4.4), 30 degrees about X (0.6, -4.019, 2.761), 45 about Y (2.376,
    // -4.019, 1.528), 60 about Z (4.668, 0.049, 1.528), and moving by (1, 2, 3) ends at (5.668,
    // 2.049, 4.528).
    const struct { Vector3 t, r, s, expected; } cases[] = {
        { {}, { 90, 0, 0 }, { 1, 1, 1 }, { 0.3f, -1.1f, -0.7f } },
        { {}, { 0, 90, 0 }, { 1, 1, 1 }, { 1.1f, -0.7f, -0.3f } },
        { {}, { 0, 0, 90 }, { 1, 1, 1 }, { 0.7f, 0.3f, 1.1f } },
        { { 1, 2, 3 }, { 30, 45, 60 }, { 2, 3, 4 }, { 5.66838f, 2.04856f, 4.52771f } },
    };

    for (const auto& c : cases)
    {
        auto transform = configured<TransformGeometryModule>();
        Rig rig;
        auto& source = *rig.sources.emplace_back (std::make_unique<Pin> (Terminal::GEOMETRY));
        source.mesh = pointAt (p);
        link (&source, transform->pins[0]);
        vectorSource (rig, transform->pins[1], c.t);
        vectorSource (rig, transform->pins[2], c.r);
        vectorSource (rig, transform->pins[3], c.s);

        transform->process();
        ASSERT_NE (transform->pins[4]->mesh, nullptr);
        expectNear (positionOf (*transform->pins[4]->mesh, 0), c.expected, 1.0e-4f);

        // The colour and the indices are kept.
        const auto& out = *transform->pins[4]->mesh;
        EXPECT_EQ (std::vector<float> (out.vertices.begin() + 3, out.vertices.end()), (std::vector<float> { 0.25f, 0.5f, 0.75f }));
        EXPECT_EQ (out.indices, source.mesh->indices);
    }
}

TEST (TransformGeometry, RebuildsOnlyOnChangeAndAlwaysUnderANewIdentity)
{
    auto box = configured<BoxModule>();
    auto transform = configured<TransformGeometryModule>();
    Rig rig;
    link (box->pins[0], transform->pins[0]);

    const auto block = [&] { box->process(); transform->process(); };

    block();
    ASSERT_NE (transform->outputMesh, nullptr);
    EXPECT_NE (transform->outputMesh, box->mesh);  // a copy, not the box itself
    EXPECT_EQ (transform->outputMesh->vertices, box->mesh->vertices);
    block();
    block();
    EXPECT_EQ (transform->getRebuildCount(), 1);

    std::set<std::uint64_t> identities { transform->outputMesh->identity };
    auto& t = vectorSource (rig, transform->pins[1], {});
    auto& r = vectorSource (rig, transform->pins[2], {});
    auto& s = vectorSource (rig, transform->pins[3], { 1, 1, 1 });
    block();
    EXPECT_EQ (transform->getRebuildCount(), 1);  // connected vectors equal to the defaults change nothing

    // A pass changes one component of one vector and expects exactly one rebuild. insert().second
    // is false for an identity seen before, so a reused one fails.
    for (auto* changed : { &t.vectorValue.z, &r.vectorValue.z, &s.vectorValue.z })
    {
        *changed += 2.0f;  // only the z component
        const auto before = transform->getRebuildCount();
        block();
        EXPECT_EQ (transform->getRebuildCount(), before + 1);
        EXPECT_TRUE (identities.insert (transform->outputMesh->identity).second);
    }

    // S held (1, 1, 3); disconnected, the scale returns to (1, 1, 1).
    transform->pins[3]->connections.clear();
    block();
    EXPECT_EQ (transform->scale, (Vector3 { 1, 1, 1 }));
    // The first build, three changed vectors and the return of the scale make 1 + 3 + 1 = 5.
    EXPECT_EQ (transform->getRebuildCount(), 5);

    // The mesh input gone: nothing is rebuilt and the last result stays.
    const auto last = transform->outputMesh;
    transform->pins[0]->connections.clear();
    t.vectorValue.x = 9.0f;
    block();
    EXPECT_EQ (transform->pins[4]->mesh, last);
    EXPECT_EQ (transform->translation.x, 9.0f);  // kept for the next rebuild
}

TEST (TransformGeometry, AnnouncesRebuildsFromTheMessageThreadOncePerBurst)
{
    struct Counter : juce::ChangeListener
    {
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
        int count = 0;
    } counter;

    auto box = configured<BoxModule>();
    auto transform = configured<TransformGeometryModule>();
    transform->addChangeListener (&counter);
    Rig rig;
    link (box->pins[0], transform->pins[0]);
    auto& r = vectorSource (rig, transform->pins[2], {});

    // Forty rebuilds on another thread, as the audio thread makes them.
    std::thread audio ([&]
    {
        // The first block builds because there is no output yet, though y is 0 like the default;
        // the other 39 change y. That makes 40 rebuilds.
        for (int i = 0; i < 40; ++i)
        {
            r.vectorValue.y = (float) i;
            box->process();
            transform->process();
        }
    });
    // The message thread waits here, so no announcement can be delivered before all rebuilds are
    // made. The loop then runs for three periods, long enough for a repeated one to show.
    audio.join();

    EXPECT_EQ (transform->getRebuildCount(), 40);
    wirebank::test::runMessageLoopFor (3 * TransformGeometryModule::announcePeriodMs);
    EXPECT_EQ (counter.count, 1);
    transform->removeChangeListener (&counter);
}

TEST (MergeGeometry, JoinsTwoMeshesOrCopiesOneOrOffersNone)
{
    auto donut = configured<DonutModule>();
    auto box = configured<BoxModule>();
    auto merge = configured<MergeGeometryModule>();
    link (donut->pins[0], merge->pins[0]);
    link (box->pins[0], merge->pins[1]);

    const auto block = [&] { donut->process(); box->process(); merge->process(); };
    block();

    const auto merged = merge->pins[2]->mesh;
    ASSERT_NE (merged, nullptr);
    // The donut brings 561 vertices and 3072 indices, the box 8 and 36. The box indices follow the
    // donut's and are raised by 561, so its first triangle 0, 1, 2 becomes 561, 562, 563.
    EXPECT_EQ (merged->vertexCount, 569);
    EXPECT_EQ (merged->indexCount, 3108);
    EXPECT_EQ (merged->indices[3072], 561u);
    EXPECT_EQ (merged->indices[3073], 562u);
    EXPECT_EQ (merged->indices[3074], 563u);

    block();
    EXPECT_EQ (merge->pins[2]->mesh, merged);  // unchanged inputs: the same mesh

    merge->pins[0]->connections.clear();
    block();
    const auto copy = merge->pins[2]->mesh;
    ASSERT_NE (copy, nullptr);
    // With one input left the result is still a separate mesh with its own identity, even though
    // its data equal the box's.
    EXPECT_NE (copy, box->mesh);
    EXPECT_NE (copy->identity, box->mesh->identity);
    EXPECT_EQ (copy->vertices, box->mesh->vertices);
    EXPECT_EQ (copy->indices, box->mesh->indices);

    merge->pins[1]->connections.clear();
    block();
    EXPECT_EQ (merge->pins[2]->mesh, nullptr);
}

TEST (GeometryView, AMeshReplacedEveryBlockStaysWholeForAReaderOnAnotherThread)
{
    auto donut = configured<DonutModule>();
    auto transform = configured<TransformGeometryModule>();
    auto view = configured<GeometryModule>();
    Rig rig;
    link (donut->pins[0], transform->pins[0]);
    link (transform->pins[4], view->pins[3]);
    auto& r = vectorSource (rig, transform->pins[2], {});

    std::atomic<bool> done { false };
    std::atomic<int> snapshotsRead { 0 };

    // The viewer's side: takes snapshots and walks every vertex and index of
    // the mesh while the audio side replaces it (a freed mesh would show
    // under the address sanitizer, a torn one as a wrong sum).
    std::thread viewer ([&]
    {
        while (! done.load())
        {
            // The local snapshot shares ownership of its mesh, so the mesh stays alive during the
            // walk even when the other thread publishes the next one.
            const auto snapshot = view->getSnapshot();

            if (snapshot.mesh == nullptr)
                continue;

            const auto& mesh = *snapshot.mesh;
            ASSERT_EQ ((int) mesh.vertices.size(), mesh.vertexCount * Geometry::floatsPerVertex);
            std::uint32_t largest = 0;

            for (auto index : mesh.indices)
                largest = std::max (largest, index);

            ASSERT_LT ((int) largest, mesh.vertexCount);
            ++snapshotsRead;
        }
    });

    // Runs at least 3000 blocks and goes on until the viewer has read 50 snapshots, so a late
    // start of that thread does not leave the test without readings.
    for (int block = 0; block < 3000 || snapshotsRead.load() < 50; ++block)
    {
        // The angle differs from the previous block's, also at the step from 359 to 0, so the
        // transform has to build a new mesh each time.
        r.vectorValue.y = (float) (block % 360);
        donut->process();
        transform->process();
        view->process();
    }

    done = true;
    viewer.join();
    EXPECT_GE (snapshotsRead.load(), 50);
}
