/*
 * Checks, once for each plug-in format, that a kit naming a sample survives a host's save and
 * load. A kit built outside the plug-in goes into one instance, that instance's state goes into a
 * second one, and the second must write the same bytes and sound the sample.
 */
#include "PQ1HostedKit.h"
#include "Plugins/DrumSynthTesting/DrumSynthHosting.h"
#include "Support/TemporaryHome.h"

using namespace HostedPluginFormats;

// PQ-1's built VST3 and LV2 bundles, loaded through JUCE's hosting formats.
class PQ1Hosting : public ::testing::TestWithParam<FormatCase>
{
protected:
    std::unique_ptr<juce::AudioPluginInstance> loadPlugin()
    {
        format = GetParam().createFormat();
        return load (*format, GetParam().identifier (*format));
    }

    // Declared before the format, so it is destroyed after it.
    ScopedTemporaryHome temporaryHome;
    std::unique_ptr<juce::AudioPluginFormat> format;
};

TEST_P (PQ1Hosting, AKitWithASampleRoundTripsByteForByteAndPlays)
{
    PQ1HostedKit::ScratchFolder scratch;
    const auto sample = scratch.folder.getChildFile ("kick.wav");
    ASSERT_TRUE (PQ1HostedKit::writeSineWav (sample));
    const auto kit = PQ1HostedKit::stateWithKick (sample);

    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);
    EXPECT_EQ (DrumSynthHosting::peakOfANote (*plugin), 0.0f);   // Init: no samples, exact silence
    const auto initState = stateOf (*plugin);

    // Each format wraps the plug-in's state differently, so the kit is placed inside a state that
    // this format has just produced.
    const auto wrappedKit = withPluginState (GetParam().name, initState, kit);
    ASSERT_GT (wrappedKit.getSize(), 0u);
    plugin->setStateInformation (wrappedKit.getData(), (int) wrappedKit.getSize());
    const auto state = stateOf (*plugin);
    EXPECT_NE (state, initState);

    auto fresh = loadPlugin();
    ASSERT_NE (fresh, nullptr);
    fresh->setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_EQ (stateOf (*fresh), state);

    const auto peak = DrumSynthHosting::peakOfANote (*fresh);
    // The file peaks at 0.5 and Init gave exactly 0, so this level has to come from the restored
    // sample.
    EXPECT_GT (peak, 0.3f);
    EXPECT_LT (peak, 1.2f);   // the soft clip's ceiling
    EXPECT_EQ (temporaryHome.listContents(), "");
}

INSTANTIATE_TEST_SUITE_P (BothFormats, PQ1Hosting, ::testing::ValuesIn (bothFormats (PQ1_VST3_BUNDLE, PQ1_LV2_BUNDLE, PQ1_LV2_URI)),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });
