#include "PQ1HostedKit.h"
#include "Plugins/DrumSynthTesting/DrumSynthJalv.h"

namespace
{
    /** An LV2 state folder as jalv saves one: the plug-in's state string holds
        the host state PQ-1 writes (its kit tree in JUCE's binary form). */
    void writeStateFolder (const juce::File& folder, const juce::String& uri, const juce::File& sample)
    {
        const auto state = PQ1HostedKit::stateWithKick (sample);
        folder.createDirectory();
        const auto prefixes = juce::String ("@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
                                            "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
                                            "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
                                            "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n");
        ASSERT_TRUE (folder.getChildFile ("manifest.ttl").replaceWithText (
            prefixes + "<state.ttl> a pset:Preset ;\n    lv2:appliesTo <" + uri + "> ;\n    rdfs:seeAlso <state.ttl> .\n"));
        ASSERT_TRUE (folder.getChildFile ("state.ttl").replaceWithText (
            prefixes + "<> a pset:Preset ;\n    lv2:appliesTo <" + uri + "> ;\n    state:state [\n        <" + uri
            + ":StateString> \"" + state.toBase64Encoding() + "\"\n    ] .\n"));
    }

    float peakOf (const juce::File& recording)
    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (recording));
        if (reader == nullptr)
            return -1.0f;
        juce::AudioBuffer<float> audio ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
        return audio.getMagnitude (0, audio.getNumSamples());
    }
}

// jalv, a plain LV2 host, runs the built PQ-1 bundle as a JACK client from a
// saved state whose kit puts a sample on the kick pad; the kick note played
// into it comes out of its first output.
TEST (PQ1Jalv, RunsTheLv2BundleFromASavedKitAndPlaysItsSample)
{
    PQ1HostedKit::ScratchFolder scratch;
    const auto sample = scratch.folder.getChildFile ("kick.wav");
    ASSERT_TRUE (PQ1HostedKit::writeSineWav (sample));
    const auto stateFolder = scratch.folder.getChildFile ("state");
    writeStateFolder (stateFolder, PQ1_LV2_URI, sample);
    const auto recording = scratch.folder.getChildFile ("out.wav");

    expectJalvRunsInstrument (PQ1_LV2_BUNDLE, PQ1_LV2_URI, "pq1-under-test", { "-l", stateFolder.getFullPathName() },
                              [&recording] (const juce::String& midiInput)
    {
        // The kick note (36) every quarter second, held for 2000 frames.
        ChildUnderTest sequence ({ "jack_midiseq", "kick-notes", "11025", "0", "36", "2000" });
        ASSERT_TRUE (sequence.isStarted());
        bool connected = false;
        for (int attempt = 0; attempt < 50 && ! connected; ++attempt)
        {
            connected = runProcess ({ "jack_connect", "kick-notes:out", midiInput }, 5000).exitCode == std::optional<int> (0);
            if (! connected)
                juce::Thread::sleep (100);
        }
        EXPECT_TRUE (connected);

        const auto recorded = runProcess ({ "jack_rec", "-f", recording.getFullPathName(), "-d", "1", "pq1-under-test:audio_out_1" }, 20000);
        EXPECT_EQ (recorded.exitCode, std::optional<int> (0)) << recorded.output;
        sequence.stop();

        const auto peak = peakOf (recording);
        EXPECT_GT (peak, 0.1f);   // Init has no samples: only the saved kit sounds
        EXPECT_LT (peak, 1.2f);
    });
}
