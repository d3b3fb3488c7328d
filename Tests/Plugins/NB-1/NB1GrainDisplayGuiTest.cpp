/*
 * Checks what the grain display derives from the engine: panel layout, source envelope, counts,
 * pitch heights, trails and smoothed levels. The model tests write the engine's fields directly,
 * call publishFeeds() to hand them to the display, then tick the field or ask it for a reading.
 * Without the publishing step the display would go on showing the earlier state. The closing tests
 * tick the component while a processor renders or is prepared again, to show that reading and
 * writing can overlap.
 */
#include "NB1AudioProcessorEditor.h"
#include "NB1Render.h"

#include "Support/MessageLoop.h"
#include "Support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <thread>

using namespace NB1Render;

// The grain display's model (GrainField) and its component.
class NB1GrainDisplay : public TemporaryHomeTest
{
protected:
    // A constant seed gives the same random sequence in each run, so results don't vary from one
    // run to the next.
    juce::Random fixed { 42 };
};

TEST_F (NB1GrainDisplay, PanelsFollowTheDisplaySize)
{
    // The panels are 14 in from each side (560 - 28 = 532) and 105 high: one from 40 to 145, then
    // a gap of 12, the other from 157 to 262. The field's inner area is 6 further in on each side,
    // which gives 520 by 93.
    const auto layout = GrainVisualizer::layoutFor (560.0f, 280.0f);
    EXPECT_EQ (layout.wavePanel, juce::Rectangle<float> (14, 40, 532, 105));
    EXPECT_EQ (layout.fieldPanel, juce::Rectangle<float> (14, 157, 532, 105));
    EXPECT_EQ (layout.fieldInner, juce::Rectangle<float> (20, 163, 520, 93));
    EXPECT_EQ (layout.waveDrawWidth, 524.0f);

    // Too small for its panels: nothing negative reaches the drawing.
    const auto tiny = GrainVisualizer::layoutFor (10.0f, 20.0f);
    EXPECT_EQ (tiny.fieldInner.getWidth(), 0.0f);
    EXPECT_EQ (tiny.fieldInner.getHeight(), 0.0f);
    GranularEngine engine;
    GrainVisualizer visualizer (engine, fixed);
    visualizer.setSize (10, 20);
    visualizer.tick();
    // Taking the snapshot runs the paint code at this size; the width just confirms that an image
    // came back.
    EXPECT_EQ (visualizer.createComponentSnapshot (visualizer.getLocalBounds()).getWidth(), 10);
}

TEST_F (NB1GrainDisplay, EnvelopeHasOneColumnPerPixelAndFollowsTheSource)
{
    GranularEngine engine;
    GrainField field (engine, fixed);

    struct Row { int width, columns; };
    // The envelope is 32 narrower than the display but has at least one column: 33 gives 1, and 5
    // gives 1 instead of -27.
    for (const auto& row : { Row { 560, 528 }, Row { 33, 1 }, Row { 5, 1 }, Row { 1140, 1108 } })
    {
        field.tick (row.width);
        EXPECT_EQ (field.envelopeColumns, row.columns) << row.width;
        EXPECT_EQ ((int) field.envelopeMin.size(), row.columns);
    }

    // Every column's extremes are those of its slice of the table.
    field.tick (560);
    const auto& vocal = engine.sources[0];
    const auto slice = (float) vocal.size() / 528.0f;
    // A table of 176400 samples gives slices of about 334.09, so column 100 covers samples 33409
    // up to, but not including, 33743. Both ends are cut down to whole samples, and the field must
    // round the same way for the extremes to match exactly.
    const auto from = (size_t) (slice * 100.0f), to = (size_t) (slice * 101.0f);
    EXPECT_EQ (field.envelopeMax[100], *std::max_element (vocal.begin() + (std::ptrdiff_t) from, vocal.begin() + (std::ptrdiff_t) to));
    EXPECT_EQ (field.envelopeMin[100], *std::min_element (vocal.begin() + (std::ptrdiff_t) from, vocal.begin() + (std::ptrdiff_t) to));
    EXPECT_EQ (field.envelopeSourceLength, 176400);

    // Out-of-range sources read (and show) as the nearest one.
    struct Source { int index; const char* label; };
    for (const auto& source : { Source { 9, "SOURCE - Air" }, Source { -2, "SOURCE - Vocal" }, Source { 3, "SOURCE - Bell" } })
    {
        engine.source = source.index;
        engine.publishFeeds();
        field.tick (560);
        EXPECT_EQ (field.getSourceLabel(), source.label);
        // The field remembers the index as the engine gave it, 9 or -2, while the label and the
        // table use the index limited to 0 to 5.
        EXPECT_EQ (field.envelopeSourceIndex, source.index);
        const auto& table = engine.sources[(size_t) juce::jlimit (0, 5, source.index)];
        // The highest column must equal the table's own peak, so no slice may skip the sample that
        // holds it.
        EXPECT_EQ (*std::max_element (field.envelopeMax.begin(), field.envelopeMax.end()), *std::max_element (table.begin(), table.end()));
    }
}

TEST_F (NB1GrainDisplay, CountsGrainsAndPlacesThemByPitch)
{
    GranularEngine engine;
    GrainField field (engine, fixed);
    EXPECT_EQ (field.getCountsText(), "0 voices  -  0 grains");

    engine.voices[2].state = GranularEngine::Voice::sustain;
    auto& grain = engine.grains[7];
    grain.active = true;
    // With no length there is nothing to divide the age by; lifeOf() has to answer 1 here rather
    // than a NaN.
    grain.length = 0;
    grain.pitchRatio = 2.0f;
    grain.voice = 2;
    engine.publishFeeds();
    EXPECT_EQ (field.getCountsText(), "1 voices  -  1 grains");

    GrainField::Snapshot snapshot;
    field.takeSnapshot (snapshot);
    EXPECT_TRUE (snapshot[7].active);
    EXPECT_EQ (GrainField::lifeOf (snapshot[7]), 1.0f) << "a grain without length counts as new";
    EXPECT_EQ (snapshot[7].voice, 2);

    struct Row { float rate, height; };
    // The height is 0.5 + log2 (rate) / 4, limited to 0 to 1: rate 2 gives 0.75 and rate 4 gives
    // 1, while 9 would give about 1.29 and is cut to 1.
    for (const auto& row : { Row { 1.0f, 0.5f }, Row { 2.0f, 0.75f }, Row { 4.0f, 1.0f }, Row { 9.0f, 1.0f }, Row { 0.25f, 0.0f }, Row { 0.01f, 0.0f } })
        EXPECT_NEAR (GrainField::pitchHeightOf (row.rate), row.height, 1.0e-6f) << row.rate;

    EXPECT_EQ (GrainField::voiceColour (0), juce::Colour::fromHSV (0.0f, 0.55f, 1.0f, 1.0f));
    // The colours repeat, so a voice number eight higher gets the same one.
    EXPECT_EQ (GrainField::voiceColour (10), GrainField::voiceColour (2));
}

TEST_F (NB1GrainDisplay, TrailsFadeAndStayCapped)
{
    GranularEngine engine;
    GrainField field (engine, fixed);
    // Each grain is at age 0 of 1000, young enough to leave a trail at each tick, which pushes the
    // list to its limit.
    for (auto& grain : engine.grains)
    {
        grain.active = true;
        grain.length = 1000;
        grain.age = 0;
    }
    engine.publishFeeds();
    // Read before the first tick, so that any growth of the vector during the ticks shows as a
    // changed capacity.
    const auto reserved = field.trails.capacity();
    for (int tick = 0; tick < 10; ++tick)
        field.tick (560);
    EXPECT_EQ (field.trails.size(), GrainField::maximumTrails);
    EXPECT_EQ (field.trails.capacity(), reserved) << "ticks do not allocate";
    // The newest trail started at 1 and lost 0.025 in the tick that made it. At that rate a trail
    // lasts 1 / 0.025 = 40 ticks.
    EXPECT_NEAR (field.trails.back().life, 0.975f, 1.0e-6f);

    // Old grains leave no new trails, and the old ones fade in 40 ticks.
    for (auto& grain : engine.grains)
        grain.age = 500;
    engine.publishFeeds();
    for (int tick = 0; tick < 40; ++tick)
        field.tick (560);
    EXPECT_TRUE (field.trails.empty());

    // The smoothed readings approach the engine's.
    engine.peakLeft = 0.5f;
    engine.position = 1.0f;
    engine.publishFeeds();
    for (int tick = 0; tick < 60; ++tick)
        field.tick (560);
    // An engine peak of 0.5 settles at 0.6, so the displayed level is 1.2 times the engine's here.
    // The right peak was left at zero and must stay there.
    EXPECT_NEAR (field.smoothPeakLeft, 0.6f, 1.0e-3f);
    EXPECT_NEAR (field.smoothPosition, 1.0f, 1.0e-3f);
    EXPECT_NEAR (field.smoothPeakRight, 0.0f, 1.0e-6f);
}

TEST_F (NB1GrainDisplay, TicksWhileAudioRenders)
{
    NB1AudioProcessor processor;
    // The highest density and the shortest attack, so that voices and grains turn up within the
    // few ticks below.
    set (processor, "density", 160.0f);
    set (processor, "attack", 0.05f);
    processor.prepareToPlay (44100.0, 512);
    NB1AudioProcessorEditor editor (processor);
    auto& visualizer = editor.visualizer;
    bool sawVoices = false, sawGrains = false;
    {
        AudioThreadStandIn audio (processor, 10, 48);
        for (int tick = 0; tick < 60; ++tick)
        {
            visualizer.tick();
            // Collected over all ticks, as a single tick may fall before the first note or between
            // two grains.
            sawVoices = sawVoices || visualizer.field.countSoundingVoices() > 0;
            GrainField::Snapshot snapshot;
            visualizer.field.takeSnapshot (snapshot);
            sawGrains = sawGrains || std::any_of (snapshot.begin(), snapshot.end(), [] (const auto& grain) { return grain.active; });
            const auto image = visualizer.createComponentSnapshot (visualizer.getLocalBounds(), true, 1.0f);
            ASSERT_EQ (image.getWidth(), 1140);
            wirebank::test::runMessageLoopFor (5);
        }
    }
    EXPECT_TRUE (sawVoices);
    EXPECT_TRUE (sawGrains);
    EXPECT_GT (visualizer.field.smoothPeakLeft, 0.0f);
    EXPECT_EQ (visualizer.field.envelopeColumns, 1108);
    saveScreenshot (visualizer, "NB-1-grain-field.png");
}

TEST_F (NB1GrainDisplay, ARateChangeRebuildsTheTablesWhileTheDisplayReadsThem)
{
    // A host prepares again for a new rate while the editor is open: the
    // display never reads a table that is being rebuilt, and picks up the new
    // length once the rebuild is done.
    NB1AudioProcessor processor;
    GrainVisualizer visualizer (processor.engine, fixed);
    visualizer.setSize (560, 280);
    // Written by the host thread and read by the loop below, hence atomic.
    std::atomic<bool> done { false };
    std::thread host ([&]
    {
        for (const auto rate : { 48000.0, 96000.0, 44100.0, 48000.0 })
            processor.prepareToPlay (rate, 512);
        done = true;
    });
    while (! done)
    {
        visualizer.tick();
        const auto& field = visualizer.field;
        // The two halves of the envelope must match in length after each tick, whatever stage the
        // rebuild has reached.
        ASSERT_EQ (field.envelopeMin.size(), field.envelopeMax.size());
        wirebank::test::runMessageLoopFor (1);
    }
    // done is set just before the thread ends, so it still has to be joined before the processor
    // it uses goes away.
    host.join();
    // The last tick in the loop may have come before the final rebuild, so one more is needed. The
    // last rate was 48000, and the length is four seconds of it: 4 * 48000 = 192000.
    visualizer.tick();
    EXPECT_EQ (visualizer.field.envelopeSourceLength, 192000);
}
