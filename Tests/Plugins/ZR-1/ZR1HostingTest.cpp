#include "Plugins/DrumSynthTesting/DrumSynthHosting.h"
#include "Support/TemporaryHome.h"

using namespace HostedPluginFormats;

// ZR-1's built VST3 and LV2 bundles, loaded through JUCE's hosting formats.
class ZR1Hosting : public ::testing::TestWithParam<FormatCase>
{
protected:
    ScopedTemporaryHome temporaryHome;
};

TEST_P (ZR1Hosting, ShowsAnInstrumentWithItsParameters)
{
    auto format = GetParam().createFormat();
    auto plugin = load (*format, GetParam().identifier (*format));
    ASSERT_NE (plugin, nullptr);
    DrumSynthHosting::expectInstrumentFrame (*plugin, "ZR-1", {
        { "Tune", "200.0 Hz" }, { "Pitch", "+8.0 st" }, { "Pitch Time", "12.0 ms" }, { "Decay", "110 ms" },
        { "Body", "65 %" }, { "Sizzle", "85 %" }, { "Color", "4.50 kHz" }, { "Tail", "220 ms" },
        { "Buzz", "1.60 Q" }, { "Snap", "55 %" }, { "Drive", "18 %" }, { "Tone", "Flat" }, { "Output", "0.0 dB" } },
        std::string (GetParam().name) == "VST3");
}

TEST_P (ZR1Hosting, StateRoundTripsByteForByte)
{
    DrumSynthHosting::expectStateRoundTrip (GetParam(), "Tail", 0.3f);
}

TEST_P (ZR1Hosting, PlaysANoteFromItsSample)
{
    auto format = GetParam().createFormat();
    auto plugin = load (*format, GetParam().identifier (*format));
    ASSERT_NE (plugin, nullptr);
    const auto level = DrumSynthHosting::peakOfANote (*plugin);
    EXPECT_GT (level, 0.1f);
    EXPECT_LT (level, 2.0f);
    EXPECT_EQ (temporaryHome.listContents(), "");
}

INSTANTIATE_TEST_SUITE_P (BothFormats, ZR1Hosting, ::testing::ValuesIn (bothFormats (ZR1_VST3_BUNDLE, ZR1_LV2_BUNDLE, ZR1_LV2_URI)),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });
