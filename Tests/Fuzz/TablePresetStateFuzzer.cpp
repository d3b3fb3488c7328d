// Feeds arbitrary bytes to a plug-in with table presets (QZ-1) the way a host
// and the preset bar do: as its host state and as a user preset file, then
// plays a few blocks. A crash, a sanitizer report or a sample that is not
// finite is a finding.

#include "PluginFuzzing.h"
#include "QZ1AudioProcessor.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static QZ1AudioProcessor processor;
    PluginFuzzing::feedAsStateAndFile (processor, data, size, processor.presetManager.getUserPresetFile ("fuzz"),
                                       [] { processor.presetManager.loadPreset ("fuzz"); });
    return 0;
}
