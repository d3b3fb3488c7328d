/*
 * Loads the built TK-1 bundles as a host would and checks their parameter texts, their saved state
 * and one played note, once for each format. The format case supplies both the format object and
 * the identifier to load, and the shared hosting helpers do the measuring.
 */
#include "Plugins/DrumSynthTesting/DrumSynthHosting.h"
#include "Support/TemporaryHome.h"

using namespace HostedPluginFormats;

// TK-1's built VST3 and LV2 bundles, loaded through JUCE's hosting formats.
class TK1Hosting : public ::testing::TestWithParam<FormatCase>
{
protected:
    // Set up before the test body runs, so a plug-in loaded there already sees the temporary home.
    ScopedTemporaryHome temporaryHome;
};

TEST_P (TK1Hosting, ShowsAnInstrumentWithItsParameters)
{
    auto format = GetParam().createFormat();
    auto plugin = load (*format, GetParam().identifier (*format));
    ASSERT_NE (plugin, nullptr);
    DrumSynthHosting::expectInstrumentFrame (*plugin, "TK-1", {
        { "Tune", "800 Hz" }, { "Metal", "85 %" }, { "Spread", "100 %" }, { "HP Cut", "6.50 kHz" },
        { "Bright", "9.00 kHz" }, { "Shimmer", "4.00 Q" }, { "Decay", "90 ms" }, { "Hold", "Closed" },
        { "Air", "55 %" }, { "Color", "7.00 kHz" }, { "Drive", "20 %" }, { "Tone", "Flat" },
        { "Width", "55 %" }, { "Output", "0.0 dB" } },
        std::string (GetParam().name) == "VST3");
}

TEST_P (TK1Hosting, StateRoundTripsByteForByte)
{
    DrumSynthHosting::expectStateRoundTrip (GetParam(), "Decay", 0.8f);
}

TEST_P (TK1Hosting, PlaysANoteFromItsSample)
{
    auto format = GetParam().createFormat();
    auto plugin = load (*format, GetParam().identifier (*format));
    ASSERT_NE (plugin, nullptr);
    const auto level = DrumSynthHosting::peakOfANote (*plugin);
    EXPECT_GT (level, 0.1f);
    EXPECT_LT (level, 2.0f);
    // Loading the plug-in and playing a note must leave no files in the home folder.
    EXPECT_EQ (temporaryHome.listContents(), "");
}

// The name generator puts the format's name into the test name, so a failure tells which bundle
// broke.
INSTANTIATE_TEST_SUITE_P (BothFormats, TK1Hosting, ::testing::ValuesIn (bothFormats (TK1_VST3_BUNDLE, TK1_LV2_BUNDLE, TK1_LV2_URI)),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });
