#pragma once

#include "graph/Module.h"

#include <array>
#include <atomic>

/** Draws the audio signal at its input as a triggered trace on the patch and
    the control surface. process() on the audio thread writes a 1024-sample
    ring and the scales as atomics; a 100 ms message-thread timer repaints
    from them, so a repaint may show parts of two frames but never waits. */
class OscilloscopeModule : public Module,
                           private juce::Timer
{
public:
    static constexpr int ringSize = 1024;

    /** The most strokes one repaint draws, whatever "P" asks for: a patch is
        outside input and a huge P must not hang painting. */
    static constexpr int maxStrokes = 16 * ringSize;

    OscilloscopeModule (double sampleRateToUse, int bufferSizeToUse);
    ~OscilloscopeModule() override;

    /** Ignores every event. */
    void eventReceived (Event* event) override;
    void process() override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void configurePins() override;
    juce::String getCategory() override;
    juce::String getDescription() override;
    Layer getLayer() override;

    /** Takes the mouse only while the patch is locked. */
    void setLocked (bool isLocked) override;

    /** Stores the layer only: a locked scope keeps taking the mouse when
        the editor changes layers. */
    void setCurrentLayer (Layer layer) override;

    /** The strokes the next repaint draws: n x P - 1, limited to maxStrokes, 0 for a non-finite P. */
    int getStrokeCount() const noexcept;
    static int strokesFor (int frame, float framesAcross) noexcept;

    float getSample (int position) const noexcept { return samples[(size_t) (position & (ringSize - 1))].load (std::memory_order_relaxed); }
    int getWriteIndex() const noexcept { return writeIndex; }

    std::atomic<float> periods { 1.0f };
    std::atomic<float> xScale { 1.0f };  // taken from "Xs"; the drawing does not use it
    std::atomic<float> yScale { 20.0f };  // pixels per unit of signal
    float triggerLevel = 0.0f;

private:
    void timerCallback() override;

    std::array<std::atomic<float>, ringSize> samples {};
    int writeIndex = 0;       // audio thread
    bool triggered = false;   // audio thread

    // The frame length (the block size, at most the ring) as the last block
    // had it: the engine changes the block size on the audio thread, so the
    // drawing reads this copy instead.
    std::atomic<int> frameLength { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OscilloscopeModule)
};
