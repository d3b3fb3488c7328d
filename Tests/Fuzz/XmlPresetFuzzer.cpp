// Feeds arbitrary bytes to a plug-in with XML presets (NB-1) as a user preset
// file: the folder is rescanned and every preset it lists is selected, then a
// few blocks are played. A crash, a sanitizer report or a sample that is not
// finite is a finding.

#include "NB1AudioProcessor.h"
#include "PluginFuzzing.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static NB1AudioProcessor processor;
    auto& presets = processor.presetManager;

    presets.getUserPresetsFolder().getChildFile ("fuzz.xml").replaceWithData (data, size);
    presets.rescanUserPresets();
    for (size_t i = 0; i < presets.userPresets.size(); ++i)
        presets.selectPresetAt ((int) (presets.factoryPresets.size() + i));
    PluginFuzzing::playAndCheck (processor);
    return 0;
}
