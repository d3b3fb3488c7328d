#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>

/** The spectrum display of one device input channel.

    The audio callback pushes samples into the capture buffer (pushSample);
    when it is full and no captured block waits, the block goes into the
    first half of the transform buffer (zeros in the second half) and is
    marked waiting. The display's timer takes a waiting block and clears the
    mark (takeWaitingBlock): the mark is the hand-over, so the two threads
    never touch the transform buffer at the same time.

    This form holds the capture hand-over; the transform and the drawing are
    added by the patch editor's own work. */
class SpectrumAnalyzer : public juce::Component
{
public:
    static constexpr int captureSize = 2048;
    static constexpr int transformSize = 2 * captureSize;

    SpectrumAnalyzer();
    ~SpectrumAnalyzer() override;

    /** Audio thread. */
    void pushSample (float sample) noexcept;

    /** Message thread: copies a waiting block into destination (transformSize
        values) and clears the mark; false when none waits. */
    bool takeWaitingBlock (float* destination) noexcept;

    bool isBlockWaiting() const noexcept { return blockWaiting.load(); }

    std::atomic<int> selectedInputChannel { 0 };

private:
    std::array<float, captureSize> captureBuffer {};
    int captureWritePosition = 0;  // audio thread only
    std::array<float, transformSize> transformBuffer {};
    std::atomic<bool> blockWaiting { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SpectrumAnalyzer)
};
