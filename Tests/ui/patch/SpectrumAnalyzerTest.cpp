/*
 * Tests the spectrum display from sample to pixel: samples are pushed one at a time until a block
 * waits, timerCallback transforms that block into bar levels and peaks, and painting draws them.
 * The bar arithmetic is also tested alone on SpectrumBars, without audio or a component. Tests
 * that own an analyser stop its timer first and call timerCallback themselves, so a block is
 * consumed exactly where the test says. The last test runs the engine on a second thread to check
 * how the analyser is published and withdrawn.
 */
#include "engine/AudioEngine.h"
#include "ui/patch/SpectrumAnalyzer.h"
#include "ui/patch/SpectrumAnalyzerHolder.h"
#include "Support/TestArtifacts.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>
#include <thread>

namespace
{
/** Pushes blocks of a full-scale sine until n blocks were transformed. */
void feedSine (SpectrumAnalyzer& analyzer, double frequency, int blocks, double rate = 44100.0)
{
    int sample = 0;
    for (int block = 0; block < blocks; ++block)
    {
        while (! analyzer.isBlockWaiting())
            analyzer.pushSample ((float) std::sin (juce::MathConstants<double>::twoPi * frequency * sample++ / rate));

        // Takes the waiting block; without this call isBlockWaiting would stay true and the loop
        // above would push nothing more.
        analyzer.timerCallback();
    }
}

// Inverts the log scale: the frequency's share of the log range from minFrequency to maxFrequency,
// 0 to 1, is stretched over the bar indices 0 to size - 1. A frequency outside that range gives an
// index outside the bars.
int barNear (const SpectrumBars& bars, float frequency)
{
    const float position = std::log (frequency / bars.minFrequency) / std::log (bars.maxFrequency / bars.minFrequency);
    return juce::roundToInt (position * (float) (bars.size() - 1));
}

void saveArtifact (const juce::Image& image, const juce::String& name)
{
    auto file = getTestArtifactsFolder().getChildFile (name);
    file.getParentDirectory().createDirectory();
    // FileOutputStream appends to an existing file, so an old image has to go first or the new PNG
    // would follow its bytes.
    file.deleteFile();
    juce::FileOutputStream out (file);
    EXPECT_TRUE (out.openedOk() && juce::PNGImageFormat().writeImageToStream (image, out));
}

juce::Image paintOf (SpectrumAnalyzer& analyzer, int w, int h)
{
    analyzer.setSize (w, h);
    juce::Image image (juce::Image::ARGB, w, h, true);
    juce::Graphics g (image);
    analyzer.paintEntireComponent (g, true);
    return image;
}
}

TEST (SpectrumAnalyzer, AFullScaleSineDrivesItsBarsToTheTopInGoldWithAPeakMark)
{
    SpectrumAnalyzer analyzer;
    analyzer.stopTimer();
    analyzer.setNumberOfBars (32);
    auto& bars = analyzer.getBars();
    ASSERT_EQ (bars.size(), 128) << "always 128 bars";

    // Thirty blocks let the level climb past 0.99; the engine test below, with a single block,
    // asks only for 0.25.
    feedSine (analyzer, 1000.0, 30);
    const int bar = barNear (bars, 1000.0f);
    EXPECT_GT (bars.levels[(size_t) bar], 0.99f);
    EXPECT_GT (bars.peaks[(size_t) bar], 0.99f);
    EXPECT_LT (bars.levels[10], 0.5f) << "a bar far below the tone stays low";
    EXPECT_LT (bars.levels[120], 0.5f) << "a bar far above the tone stays low";

    const int w = 128 * 6, h = 300;
    const auto image = paintOf (analyzer, w, h);
    saveArtifact (image, "spectrum-1kHz.png");

    // Bar 'bar' spans x = bar * 6 ... + 4.8; its top sits at y = 0 (level 1, baseline h - 25).
    const int x = bar * 6 + 2;
    // Halfway up the 275 pixels above the baseline, at y = 137, which a bar of level 1 covers and
    // a level below 0.5 does not reach.
    const auto middle = image.getPixelAt (x, (h - 25) / 2);
    EXPECT_GT (middle.getRed(), 0xd0) << "gold: strong red";
    EXPECT_GT (middle.getGreen(), 0xb0) << "gold: strong green, not the low bars' orange";
    EXPECT_LT (middle.getBlue(), 0x60);
    const auto outside = image.getPixelAt (10 * 6 + 2, (h - 25) / 2);
    EXPECT_LT (outside.getRed(), 0x60) << "a silent bar shows the background";
}

TEST (SpectrumAnalyzer, BarsMapTheLogScaleToBinsAt44100WhateverTheDevice)
{
    SpectrumBars bars (128);
    struct Case { int bar; int bin; };
    for (const auto& c : { Case { 0, 0 }, Case { 127, 928 }, Case { 72, 46 } })
        EXPECT_EQ (bars.binForBar (c.bar), c.bin) << "bar " << c.bar;

    EXPECT_EQ (bars.normalisedLevel (0.0f), 0.0f) << "a zero magnitude is the bottom, no log of zero";
    EXPECT_EQ (bars.normalisedLevel (1024.0f), 1.0f);
    // 48 dB is a magnitude of about 251.2, and a tenth of it is 28 dB. Losing a quarter of the
    // height over those 20 dB fits a linear scale of 80 dB: 1 - 20 / 80 = 0.75.
    EXPECT_NEAR (bars.normalisedLevel (std::pow (10.0f, 48.0f / 20.0f) * 0.1f), 0.75f, 1e-5f) << "-20 dB";
}

TEST (SpectrumAnalyzer, SilenceOnceSettledMovesNoBar)
{
    SpectrumBars bars (128);
    const std::vector<float> loud (1024, 1024.0f), silent (1024, 0.0f);

    EXPECT_TRUE (bars.addMagnitudes (loud.data()));

    int blocks = 0;
    // addMagnitudes returns whether a bar moved; the cap of 1000 turns bars that never settle into
    // a failure instead of an endless loop.
    while (bars.addMagnitudes (silent.data()) && blocks < 1000)
        ++blocks;

    EXPECT_LT (blocks, 1000) << "the bars settle";
    EXPECT_FALSE (bars.addMagnitudes (silent.data())) << "settled silence asks for no drawing";
    EXPECT_TRUE (bars.addMagnitudes (loud.data()));
}

TEST (SpectrumAnalyzer, PeaksAreHeldThenFallUnlessTooSmallToMove)
{
    SpectrumBars bars (2);
    bars.peaks = { 0.5f, 0.015f };
    bars.peakHold = { 2, 0 };

    // Bar 0 spends its hold of 2 on the first two calls and falls on the third, by 5%: 0.5 - 0.025
    // = 0.475. The same share of 0.015 is 0.00075, under the 0.001 limit, so bar 1 stays.
    EXPECT_FALSE (bars.fallPeaks()) << "held, and 0.015 moves less than 0.001";
    EXPECT_FALSE (bars.fallPeaks());
    EXPECT_EQ (bars.peaks[0], 0.5f);
    EXPECT_TRUE (bars.fallPeaks());
    EXPECT_FLOAT_EQ (bars.peaks[0], 0.475f);
    EXPECT_EQ (bars.peaks[1], 0.015f) << "never falls";
}

TEST (SpectrumAnalyzer, AWaitingBlockKeepsItsPlaceAndLaterSamplesAreDropped)
{
    SpectrumAnalyzer analyzer;
    analyzer.stopTimer();
    analyzer.setNumberOfBars (128);

    // One sample more than a block, so the block waits whether it is handed over on its last
    // sample or on the next.
    for (int i = 0; i <= SpectrumAnalyzer::fftSize; ++i)
        analyzer.pushSample (0.0f);
    ASSERT_TRUE (analyzer.isBlockWaiting());

    // A loud block arrives while the silent one waits: it is dropped.
    for (int i = 0; i < 3 * SpectrumAnalyzer::fftSize; ++i)
        analyzer.pushSample ((i & 1) ? 1.0f : -1.0f);

    analyzer.timerCallback();
    EXPECT_FALSE (analyzer.isBlockWaiting());
    for (float level : analyzer.getBars().levels)
        EXPECT_EQ (level, 0.0f);
}

TEST (SpectrumAnalyzer, NoBarOrPeakIsDrawnIn25PixelsOrLess)
{
    SpectrumAnalyzer analyzer;
    analyzer.stopTimer();
    analyzer.setNumberOfBars (128);
    auto& bars = analyzer.getBars();
    std::fill (bars.levels.begin(), bars.levels.end(), 1.0f);
    std::fill (bars.peaks.begin(), bars.peaks.end(), 1.0f);

    // The baseline sits at h - 25, here 0, which leaves no height for even a full bar.
    const auto image = paintOf (analyzer, 256, 25);
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            ASSERT_NE (image.getPixelAt (x, y).getARGB(), SpectrumAnalyzer::peakColour) << x << ", " << y;
}

TEST (SpectrumAnalyzer, TheEngineFeedsThePublishedAnalyserAndStopsBeforeItIsDeleted)
{
    AudioEngine engine;
    engine.prepareToPlay (256, 44100.0);
    juce::AudioBuffer<float> block (2, 256);
    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };
    int sample = 0;

    auto holder = std::make_unique<SpectrumAnalyzerHolder> (engine);
    holder->getAnalyzer().stopTimer();
    EXPECT_EQ (engine.spectrumAnalyzer.load(), &holder->getAnalyzer());

    std::thread audio ([&] {
        while (! stop)
        {
            for (int i = 0; i < 256; ++i, ++sample)
                block.setSample (0, i, (float) std::sin (juce::MathConstants<double>::twoPi * 1000.0 * sample / 44100.0));
            juce::AudioSourceChannelInfo info (&block, 0, 256);
            engine.getNextAudioBlock (info);
            ++blocks;
        }
    });

    while (! holder->getAnalyzer().isBlockWaiting())
        std::this_thread::yield();

    holder->getAnalyzer().timerCallback();
    EXPECT_GT (holder->getAnalyzer().getBars().levels[(size_t) barNear (holder->getAnalyzer().getBars(), 1000.0f)], 0.25f);

    // Deleted while blocks keep coming: the callback must never touch it again.
    holder.reset();
    EXPECT_EQ (engine.spectrumAnalyzer.load(), nullptr);
    const int before = blocks.load();
    // Twenty more callbacks run after the deletion, so use of a stale pointer would fall within
    // the test.
    while (blocks.load() < before + 20)
        std::this_thread::yield();

    stop = true;
    // The thread captures the test's locals by reference, so it must end before they are
    // destroyed.
    audio.join();
}
