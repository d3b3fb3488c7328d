#pragma once

#include "Support/HostedPluginFormats.h"

#include <ostream>
#include <vector>

/** Wirebank's seventeen plug-ins, for suites that check every one of them
    the same way: each is loaded from its built VST3 bundle (each bundle keeps
    its own classes, so all seventeen live in one test program), with the
    folders below HOME that it reads presets, kits, patterns or impulse
    responses from. Instantiate with ::testing::ValuesIn (PluginRegistry::all()). */
namespace PluginRegistry
{
    struct Entry
    {
        const char* name;                     ///< product name, e.g. "NB-1"
        juce::String vst3Bundle;
        juce::StringArray userFolders;        ///< relative to HOME

        /** A new instance, or null when the bundle cannot be loaded. */
        std::unique_ptr<juce::AudioPluginInstance> load (double sampleRate = 48000.0, int blockSize = 512) const
        {
            juce::VST3PluginFormat format;
            return HostedPluginFormats::load (format, vst3Bundle, sampleRate, blockSize);
        }
    };

    inline const std::vector<Entry>& all()
    {
        const auto presets = [] (const char* name) { return juce::String (".config/") + name + "/Presets"; };
        static const std::vector<Entry> entries {
            { "BX-1", BX1_VST3_BUNDLE, { presets ("BX-1") } },
            { "CG-1", CG1_VST3_BUNDLE, { presets ("CG-1") } },
            { "DY-1", DY1_VST3_BUNDLE, { presets ("DY-1") } },
            { "EK-1", EK1_VST3_BUNDLE, { presets ("EK-1") } },
            { "HOL-1", HOL1_VST3_BUNDLE, { presets ("HOL-1"), ".config/HOL-1/IRs" } },
            { "JT-1", JT1_VST3_BUNDLE, { "Documents/JT-1/Presets" } },
            { "LO-1", LO1_VST3_BUNDLE, { presets ("LO-1") } },
            { "MZ-1", MZ1_VST3_BUNDLE, { presets ("MZ-1") } },
            { "NB-1", NB1_VST3_BUNDLE, { presets ("NB-1") } },
            { "OV-1", OV1_VST3_BUNDLE, { presets ("OV-1") } },
            { "PQ-1", PQ1_VST3_BUNDLE, { presets ("PQ-1") } },
            { "QZ-1", QZ1_VST3_BUNDLE, { presets ("QZ-1") } },
            { "RIF-1", RIF1_VST3_BUNDLE, { presets ("RIF-1"), ".config/RIF-1/Patterns" } },
            { "SW-1", SW1_VST3_BUNDLE, { presets ("SW-1") } },
            { "TK-1", TK1_VST3_BUNDLE, { presets ("TK-1") } },
            { "TN-1", TN1_VST3_BUNDLE, { presets ("TN-1") } },
            { "ZR-1", ZR1_VST3_BUNDLE, { presets ("ZR-1") } },
        };
        return entries;
    }

    /** "NB-1" -> "NB1": test names take letters and digits only. */
    inline std::string testName (const ::testing::TestParamInfo<Entry>& info)
    {
        return juce::String (info.param.name).removeCharacters ("-").toStdString();
    }

    // Names the case in test output instead of dumping its bytes.
    inline void PrintTo (const Entry& entry, std::ostream* out) { *out << entry.name; }
}
