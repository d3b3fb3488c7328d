/*
 * Drives the level meter by hand, one advanceBallistics() call per tick, so that its motion can be
 * checked without a timer. A test sets the channel count first, as there are no channels before
 * that, then writes a channel's level and reads back the shown level and the peak after a tick.
 * Painting is checked on snapshots at single pixels, and the pre/post toggle through its text and
 * callback.
 */
#include "ui/widgets/AudioLevelMeter.h"

#include "WidgetTestSupport.h"

#include <gtest/gtest.h>

using namespace widgettest;

TEST (AudioLevelMeter, AJumpToZeroClimbsFifteenPercentPerTickAndThePeakHoldsThenFalls)
{
    AudioLevelMeter meter;
    meter.setNumChannels (1);
    auto* channel = meter.getChannel (0);
    ASSERT_NE (channel, nullptr);

    channel->level = 0.0f;
    EXPECT_TRUE (meter.advanceBallistics());
    // From the floor of -60 dB to 0 is 60 dB, and 15 % of that is 9, which gives -51. The next
    // tick would take 15 % of the remaining 51.
    EXPECT_NEAR (channel->displayLevel, -51.0f, 1.0e-4f) << "15 % of the 60 dB distance";
    EXPECT_FLOAT_EQ (channel->peak, 0.0f) << "the peak jumps at once";

    int ticks = 1;
    // The distance shrinks to 85 % per tick, so 60 dB falls below 0.1 after about 40 ticks. The
    // limit of 200 only keeps a meter that does not settle from hanging the test.
    while (std::abs (channel->displayLevel) > 0.1f && ticks < 200)
    {
        meter.advanceBallistics();
        ++ticks;
    }

    EXPECT_LE (std::abs (channel->displayLevel), 0.1f);
    const auto settled = channel->displayLevel;
    meter.advanceBallistics();
    // Compared exactly: once close enough the value must stand still and not creep on by ever
    // smaller steps.
    EXPECT_EQ (channel->displayLevel, settled) << "stops within 0.1 dB";

    // Fresh peak, then silence: 90 ticks of hold, then 1/60 dB per tick.
    AudioLevelMeter fresh;
    fresh.setNumChannels (1);
    auto* c = fresh.getChannel (0);
    c->level = -10.0f;
    // This tick takes up the peak of -10; the silence set afterwards lies below it and so does not
    // renew the hold.
    fresh.advanceBallistics();
    c->level = -60.0f;

    for (int i = 0; i < AudioLevelMeter::peakHoldTicks; ++i)
    {
        fresh.advanceBallistics();
        ASSERT_FLOAT_EQ (c->peak, -10.0f) << "held at tick " << i;
    }

    fresh.advanceBallistics();
    // The first tick after the hold lowers the peak by one step, to about -10.0167.
    EXPECT_NEAR (c->peak, -10.0f - 1.0f / 60.0f, 1.0e-5f);
}

TEST (AudioLevelMeter, AnExpiredMeterRepaintsEveryTickAndANewChannelCountResetsAll)
{
    AudioLevelMeter meter;
    EXPECT_FALSE (meter.advanceBallistics()) << "no channels, nothing to move";

    meter.setNumChannels (2);
    EXPECT_TRUE (meter.advanceBallistics()) << "holds at the floor still fall";

    // Moves one channel off the floor, so that the reset below has something to clear.
    meter.getChannel (1)->level = -3.0f;
    meter.advanceBallistics();
    meter.setNumChannels (4);

    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (meter.getChannel (i)->level.load(), -60.0f);
        EXPECT_EQ (meter.getChannel (i)->peak, -60.0f);
        EXPECT_EQ (meter.getChannel (i)->displayLevel, -60.0f);
    }

    // Valid channels are 0 to 3; an index equal to the count gives null.
    EXPECT_EQ (meter.getChannel (4), nullptr);
    // A count above the limit is cut down to maxChannels.
    meter.setNumChannels (1000);
    EXPECT_EQ (meter.getNumChannels(), AudioLevelMeter::maxChannels);
}

TEST (AudioLevelMeter, PaintsBackgroundOnlyUntilChannelsAreKnownThenBarsAndLabels)
{
    AudioLevelMeter meter;
    meter.setSize (120, 200);

    const auto background = juce::Colour (0xff2a2a2a);
    const auto beforeAudio = meter.createComponentSnapshot (meter.getLocalBounds(), false);
    // The button paints itself from the start, so its area is left out of the pixel count.
    const auto toggle = meter.getPrePostButton().getBounds();
    int drawnOutsideTheToggle = 0;

    for (int y = 0; y < beforeAudio.getHeight(); ++y)
        for (int x = 0; x < beforeAudio.getWidth(); ++x)
            if (! toggle.contains (x, y) && beforeAudio.getPixelAt (x, y) != background)
                ++drawnOutsideTheToggle;

    EXPECT_EQ (drawnOutsideTheToggle, 0);

    // Stereo at 120 wide: bars region 66 wide, channel width 25, boxes 23 wide.
    meter.setNumChannels (2);
    meter.getChannel (0)->level = -6.0f;
    // The way from -60 to -6 dB takes about 39 ticks, so after 100 the bar stands still.
    for (int i = 0; i < 100; ++i)
        meter.advanceBallistics();

    const auto image = meter.createComponentSnapshot (meter.getLocalBounds(), false);
    // Saturation and brightness pick out green, orange and red alike, while the grey background
    // has no saturation at all.
    const auto isFill = [] (juce::Colour c) { return c.getSaturation() > 0.8f && c.getBrightness() > 0.8f; };

    // Bars from y 37 to 198; channel 1 spans x 53 ... 75, channel 2 x 78 ... 100.
    // -6 dB fills 54/66 of 161 pixels: from y 66 down.
    EXPECT_TRUE (isFill (image.getPixelAt (64, 150))) << "channel 1 filled";
    // The fill starts near y 66, so 70 lies just inside it and 60 just above. x 64 and 89 are the
    // middles of the two bars.
    EXPECT_TRUE (isFill (image.getPixelAt (64, 70))) << "channel 1 filled up to -6 dB";
    EXPECT_FALSE (isFill (image.getPixelAt (64, 60))) << "the fill ends at -6 dB";
    EXPECT_FALSE (isFill (image.getPixelAt (89, 150))) << "channel 2 stays empty";
}

TEST (AudioLevelMeter, ToggleSwitchesBetweenPreAndPost)
{
    AudioLevelMeter meter;
    juce::Array<bool> reported;
    meter.onPrePostChanged = [&reported] (bool pre) { reported.add (pre); };

    auto& toggle = meter.getPrePostButton();
    EXPECT_EQ (toggle.getButtonText(), "POST");

    // triggerClick() posts the click as a message, so nothing changes until pump() has run the
    // loop.
    toggle.triggerClick();
    pump();
    EXPECT_EQ (toggle.getButtonText(), "PRE");

    toggle.triggerClick();
    pump();
    EXPECT_EQ (toggle.getButtonText(), "POST");
    // True stands for PRE. The starting state is not reported, which leaves two entries for two
    // clicks.
    EXPECT_EQ (reported, juce::Array<bool> ({ true, false }));
}

TEST (AudioLevelMeter, BarColourRunsFromGreenOverOrangeToRed)
{
    EXPECT_EQ (AudioLevelMeter::barColour (0.3f), juce::Colour (0xff00ff00));
    EXPECT_EQ (AudioLevelMeter::barColour (0.85f), juce::Colour (0xffff0000));

    const auto between = AudioLevelMeter::barColour (0.7f);
    // Red and green are both present at 0.7, so the colour blends between the two ends and does
    // not switch in one step.
    EXPECT_GT (between.getRed(), 0);
    EXPECT_GT (between.getGreen(), 128);
}
