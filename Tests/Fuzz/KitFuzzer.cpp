// Feeds arbitrary bytes to PQ-1 as its host state (a kit: pads, samples by
// path and the step sequencer) and as a user kit file, then plays a few
// blocks. A crash, a sanitizer report or a sample that is not finite is a finding.

#include "PQ1AudioProcessor.h"
#include "PluginFuzzing.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static PQ1AudioProcessor processor;
    PluginFuzzing::feedAsStateAndFile (processor, data, size, processor.presetManager.fileForPresetName ("fuzz"),
                                       [] { processor.presetManager.loadPreset ("fuzz"); });
    return 0;
}
