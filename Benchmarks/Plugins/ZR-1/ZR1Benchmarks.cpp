/*
 * Times ZR1AudioProcessor with benchmarkRetriggeredBlocks, the template shared by the drum synths.
 */
#include "ZR1AudioProcessor.h"
#include "Plugins/DrumSynthBenchmark.h"

BENCHMARK_TEMPLATE (benchmarkRetriggeredBlocks, ZR1AudioProcessor)->Unit (benchmark::kMicrosecond);
