#pragma once

#include <atomic>

/** What EK-1's audio callback publishes for the delay display: written by the
    audio thread (levels and phase after each block, times and amounts before
    it), read by the display's timer on the message thread. */
struct DelayDisplayState
{
    std::atomic<float> inputLevelL { 0.0f };   ///< smoothed block peak of the input after input gain
    std::atomic<float> inputLevelR { 0.0f };
    std::atomic<float> wetLevelL { 0.0f };     ///< smoothed block peak of the wet signal after ducking
    std::atomic<float> wetLevelR { 0.0f };
    std::atomic<float> delayMsL { 350.0f };    ///< delay time after sync, link and clamping
    std::atomic<float> delayMsR { 525.0f };
    std::atomic<float> feedback { 0.45f };
    std::atomic<float> crossfeed { 0.0f };
    std::atomic<float> lfoPhase { 0.0f };      ///< modulation phase in cycles, 0 up to 1
    std::atomic<float> modDepth { 0.0f };
};
