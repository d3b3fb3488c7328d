#pragma once

#include "engine/PluginScanCoordinator.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include "Support/ApplicationPath.h"

/** The test fixtures' built bundles, and putting them where a user's plug-ins
    live: the VST3 bundles into ~/.vst3 and the LV2 bundles into ~/.lv2 of the
    (temporary) home, which is where the application and its workers look. */
namespace FixturePlugins
{
    struct Bundles
    {
        juce::String vst3;
        juce::String lv2;
        juce::String lv2Uri;
    };

    inline const Bundles gain { FIXTUREGAIN_VST3, FIXTUREGAIN_LV2, FIXTUREGAIN_LV2_URI };
    inline const Bundles crash { FIXTURECRASH_VST3, FIXTURECRASH_LV2, FIXTURECRASH_LV2_URI };
    inline const Bundles hang { FIXTUREHANG_VST3, FIXTUREHANG_LV2, FIXTUREHANG_LV2_URI };
    inline const Bundles badState { FIXTUREBADSTATE_VST3, FIXTUREBADSTATE_LV2, FIXTUREBADSTATE_LV2_URI };
    inline const Bundles sidechainMono { FIXTURESIDECHAINMONO_VST3, FIXTURESIDECHAINMONO_LV2, FIXTURESIDECHAINMONO_LV2_URI };
    inline const Bundles sidechainStereo { FIXTURESIDECHAINSTEREO_VST3, FIXTURESIDECHAINSTEREO_LV2, FIXTURESIDECHAINSTEREO_LV2_URI };

    /** Copies the bundles into home/.vst3 and home/.lv2; returns the VST3 copies' paths. */
    inline juce::StringArray install (const juce::File& home, std::initializer_list<Bundles> bundles)
    {
        juce::StringArray vst3Paths;
        for (const auto& bundle : bundles)
        {
            const juce::File vst3 (bundle.vst3), lv2 (bundle.lv2);
            const auto vst3Copy = home.getChildFile (".vst3").getChildFile (vst3.getFileName());
            const auto lv2Copy = home.getChildFile (".lv2").getChildFile (lv2.getFileName());
            vst3Copy.getParentDirectory().createDirectory();
            lv2Copy.getParentDirectory().createDirectory();
            vst3.copyDirectoryTo (vst3Copy);
            lv2.copyDirectoryTo (lv2Copy);
            vst3Paths.add (vst3Copy.getFullPathName());
        }
        return vst3Paths;
    }

    /** The description a format finds in-process, without making the plug-in
        (VST3 scans make it; use LV2 for the fixtures that misbehave). */
    inline juce::PluginDescription describe (juce::AudioPluginFormat& format, const juce::String& fileOrIdentifier)
    {
        juce::OwnedArray<juce::PluginDescription> found;
        format.findAllTypesForFile (found, fileOrIdentifier);
        return found.isEmpty() ? juce::PluginDescription() : *found[0];
    }

    /** Workers are started from the built application, not the test binary. */
    struct UseBuiltApplicationAsWorker
    {
        UseBuiltApplicationAsWorker() { PluginScanCoordinator::setWorkerExecutable (juce::File (getApplicationPath())); }
        ~UseBuiltApplicationAsWorker() { PluginScanCoordinator::setWorkerExecutable ({}); }
    };

    /** Child processes of this process that still exist (zombies included). */
    inline int countChildProcesses()
    {
        int count = 0;
        const auto self = juce::String ((int) getpid());
        for (const auto& entry : juce::File ("/proc").findChildFiles (juce::File::findDirectories, false))
        {
            const auto stat = entry.getChildFile ("stat").loadFileAsString();
            // pid (name) state ppid ...: the name may hold blanks, so read after its ")".
            const auto fields = juce::StringArray::fromTokens (stat.fromLastOccurrenceOf (")", false, false), " ", "");
            if (fields.size() > 1 && fields[1] == self)
                ++count;
        }
        return count;
    }
}

namespace FixturePlugins
{
    /** The gain fixture's "Gain" parameter (wrappers add parameters of their own). */
    inline juce::AudioProcessorParameter* findGain (juce::AudioPluginInstance& plugin)
    {
        for (auto* parameter : plugin.getParameters())
            if (parameter->getName (64) == "Gain")
                return parameter;
        return nullptr;
    }
}
