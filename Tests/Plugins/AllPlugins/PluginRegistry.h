#pragma once

#include "Support/HostedPluginFormats.h"

#include <ostream>
#include <vector>

/** Wirebank's seventeen plug-ins, for suites that check every one of them
    the same way: each with its built VST3 and LV2 bundles and its LV2 URI
    (each bundle keeps its own classes, so all seventeen live in one test
    program), and the folders below HOME that it reads presets, kits, patterns
    or impulse responses from. Instantiate with ::testing::ValuesIn (PluginRegistry::all()).
    A program that uses it adds the registry with wirebank_add_plugin_registry
    (PluginRegistry.cmake). */
namespace PluginRegistry
{
    struct Entry
    {
        const char* name;                     ///< product name, e.g. "NB-1"
        juce::String vst3Bundle;
        juce::String lv2Bundle;
        juce::String lv2Uri;
        juce::StringArray userFolders;        ///< relative to HOME

        /** A new instance from the VST3 bundle, or null when it cannot be loaded. */
        std::unique_ptr<juce::AudioPluginInstance> load (double sampleRate = 48000.0, int blockSize = 512) const
        {
            juce::VST3PluginFormat format;
            return HostedPluginFormats::load (format, vst3Bundle, sampleRate, blockSize);
        }

        /** Both formats, as the host tests load them. */
        std::vector<HostedPluginFormats::FormatCase> formats() const
        {
            return HostedPluginFormats::bothFormats (vst3Bundle, lv2Bundle, lv2Uri);
        }
    };

    const std::vector<Entry>& all();

    /** "NB-1" -> "NB1": test names take letters and digits only. */
    inline std::string testName (const ::testing::TestParamInfo<Entry>& info)
    {
        return juce::String (info.param.name).removeCharacters ("-").toStdString();
    }

    // Names the case in test output instead of dumping its bytes.
    inline void PrintTo (const Entry& entry, std::ostream* out) { *out << entry.name; }
}
