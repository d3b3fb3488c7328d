/*
 * Times BX-1's audio processor through the shared drum-synth benchmark template.
 */
#include "BX1AudioProcessor.h"
#include "Plugins/DrumSynthBenchmark.h"

BENCHMARK_TEMPLATE (benchmarkRetriggeredBlocks, BX1AudioProcessor)->Unit (benchmark::kMicrosecond);
