// Feeds arbitrary bytes to RIF-1 as its host state (settings with an
// embedded pattern) and as a pattern file of its library, then runs a few
// blocks of notes through the arpeggiator. A crash or a sanitizer report is a finding.

#include "PluginFuzzing.h"
#include "RIF1AudioProcessor.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static RIF1AudioProcessor processor;
    PluginFuzzing::feedAsStateAndFile (processor, data, size, processor.patternManager.fileFor ("fuzz"),
                                       [] { processor.patternManager.loadPatternFromDisk ("fuzz"); });
    return 0;
}
