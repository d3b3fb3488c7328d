#pragma once

#include <benchmark/benchmark.h>

/** Reports each iteration's time as a fraction of one block's real-time
    duration on one core, as the "realtime" counter (0.01 = 1 % of a core).
    An iteration must process exactly one block of blockSeconds. */
inline void reportRealTimeFraction (benchmark::State& state, double blockSeconds)
{
    state.counters["realtime"] = benchmark::Counter (blockSeconds, benchmark::Counter::kIsIterationInvariantRate
                                                                       | benchmark::Counter::kInvert);
}
