/*
 * Times TK1AudioProcessor with benchmarkRetriggeredBlocks, the template shared by the drum synths.
 */
#include "TK1AudioProcessor.h"
#include "Plugins/DrumSynthBenchmark.h"

BENCHMARK_TEMPLATE (benchmarkRetriggeredBlocks, TK1AudioProcessor)->Unit (benchmark::kMicrosecond);
