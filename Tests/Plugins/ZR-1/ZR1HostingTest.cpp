/*
 * Loads each built bundle through its format, plays one note and checks that its peak is audible
 * but not excessive.
 */
#include "Plugins/DrumSynthTesting/DrumSynthHosting.h"
#include "Support/TemporaryHome.h"

using namespace HostedPluginFormats;

// ZR-1's built VST3 and LV2 bundles, loaded through JUCE's hosting formats.
class ZR1Hosting : public ::testing::TestWithParam<FormatCase>
{
protected:
    ScopedTemporaryHome temporaryHome;
};

TEST_P (ZR1Hosting, PlaysANoteFromItsSample)
{
    auto format = GetParam().createFormat();
    auto plugin = load (*format, GetParam().identifier (*format));
    ASSERT_NE (plugin, nullptr);
    const auto level = DrumSynthHosting::peakOfANote (*plugin);
    EXPECT_GT (level, 0.1f);
    EXPECT_LT (level, 2.0f);
    // Loading and playing must leave no files behind in the home folder.
    EXPECT_EQ (temporaryHome.listContents(), "");
}

// Runs the test once per bundle, named after its format.
INSTANTIATE_TEST_SUITE_P (BothFormats, ZR1Hosting, ::testing::ValuesIn (bothFormats (ZR1_VST3_BUNDLE, ZR1_LV2_BUNDLE, ZR1_LV2_URI)),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });
