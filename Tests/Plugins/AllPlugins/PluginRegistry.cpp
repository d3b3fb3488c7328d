/*
 * Holds the one table of plug-ins that the shared suites run over. The first call to all() builds
 * it from the bundle paths and LV2 URIs given as macros, and later calls return a reference to the
 * same vector, so the entries stay put for the whole run. Each row fills an Entry in its declared
 * order: name, VST3 bundle, LV2 bundle, URI, user folders.
 */
#include "PluginRegistry.h"

namespace PluginRegistry
{
    const std::vector<Entry>& all()
    {
        // Gives a path relative to HOME, as userFolders expects: "BX-1" becomes
        // ".config/BX-1/Presets". JT-1 reads from Documents instead and spells its path out.
        const auto presets = [] (const char* name) { return juce::String (".config/") + name + "/Presets"; };
        // Names must stay distinct without their hyphens, because testName builds the test
        // suffixes from them.
        static const std::vector<Entry> entries {
            { "BX-1", BX1_VST3_BUNDLE, BX1_LV2_BUNDLE, BX1_LV2_URI, { presets ("BX-1") } },
            { "CG-1", CG1_VST3_BUNDLE, CG1_LV2_BUNDLE, CG1_LV2_URI, { presets ("CG-1") } },
            { "DY-1", DY1_VST3_BUNDLE, DY1_LV2_BUNDLE, DY1_LV2_URI, { presets ("DY-1") } },
            { "EK-1", EK1_VST3_BUNDLE, EK1_LV2_BUNDLE, EK1_LV2_URI, { presets ("EK-1") } },
            { "HOL-1", HOL1_VST3_BUNDLE, HOL1_LV2_BUNDLE, HOL1_LV2_URI, { presets ("HOL-1"), ".config/HOL-1/IRs" } },
            { "JT-1", JT1_VST3_BUNDLE, JT1_LV2_BUNDLE, JT1_LV2_URI, { "Documents/JT-1/Presets" } },
            { "LO-1", LO1_VST3_BUNDLE, LO1_LV2_BUNDLE, LO1_LV2_URI, { presets ("LO-1") } },
            { "MZ-1", MZ1_VST3_BUNDLE, MZ1_LV2_BUNDLE, MZ1_LV2_URI, { presets ("MZ-1") } },
            { "NB-1", NB1_VST3_BUNDLE, NB1_LV2_BUNDLE, NB1_LV2_URI, { presets ("NB-1") } },
            { "OV-1", OV1_VST3_BUNDLE, OV1_LV2_BUNDLE, OV1_LV2_URI, { presets ("OV-1") } },
            { "PQ-1", PQ1_VST3_BUNDLE, PQ1_LV2_BUNDLE, PQ1_LV2_URI, { presets ("PQ-1") } },
            { "QZ-1", QZ1_VST3_BUNDLE, QZ1_LV2_BUNDLE, QZ1_LV2_URI, { presets ("QZ-1") } },
            { "RIF-1", RIF1_VST3_BUNDLE, RIF1_LV2_BUNDLE, RIF1_LV2_URI, { presets ("RIF-1"), ".config/RIF-1/Patterns" } },
            { "SW-1", SW1_VST3_BUNDLE, SW1_LV2_BUNDLE, SW1_LV2_URI, { presets ("SW-1") } },
            { "TK-1", TK1_VST3_BUNDLE, TK1_LV2_BUNDLE, TK1_LV2_URI, { presets ("TK-1") } },
            { "TN-1", TN1_VST3_BUNDLE, TN1_LV2_BUNDLE, TN1_LV2_URI, { presets ("TN-1") } },
            { "ZR-1", ZR1_VST3_BUNDLE, ZR1_LV2_BUNDLE, ZR1_LV2_URI, { presets ("ZR-1") } },
        };
        return entries;
    }
}
