#pragma once

class Module;

/** Keeps the activity level of every audio pin of a patch for the canvas's
    glow: a pin takes its block's peak when that is higher, otherwise decays
    by 0.85 per call and drops to 0 below 0.0001. Called by the editor's
    33 ms timer on the message thread; reads pin buffers the audio thread
    writes, which is harmless for a display (buffers are never resized,
    levels are atomics). */
class PinActivityMeter
{
public:
    static constexpr float decay = 0.85f;
    static constexpr float floor = 0.0001f;

    /** One pass over root and every module below it, depth first; true when
        any level changed (a glow to draw anew). */
    static bool update (Module& root);
};
