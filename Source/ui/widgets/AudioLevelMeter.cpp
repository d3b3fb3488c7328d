/*
 * Turns levels stored by the audio thread into moving bars. Each timer tick runs one step of
 * smoothing and peak fall over the active channels, then asks for a repaint only if the drawn
 * values differ from those before the step. Painting reads these values and changes none of them.
 * The threads share the atomic levels and channel count; smoothed levels, peaks and hold counters
 * belong to the message thread.
 */
#include "ui/widgets/AudioLevelMeter.h"

void AudioLevelMeter::ChannelData::reset() noexcept
{
    level.store (minimumLevel, std::memory_order_relaxed);
    peak = minimumLevel;
    displayLevel = minimumLevel;
    peakHoldTicks = 0;
}

AudioLevelMeter::AudioLevelMeter()
{
    // A weak reference made now, so that the audio thread's posted channel
    // changes (which hold a SafePointer) never allocate its shared master.
    juce::Component::SafePointer<AudioLevelMeter> warmUp (this);

    // Being opaque spares the parent from painting behind the meter and obliges paint() to cover
    // its whole area, which the opening fill does.
    setOpaque (true);
    prePostButton.setToggleState (false, juce::dontSendNotification);
    prePostButton.onClick = [this]
    {
        const auto pre = prePostButton.getToggleState();
        prePostButton.setButtonText (pre ? "PRE" : "POST");

        if (onPrePostChanged)
            onPrePostChanged (pre);
    };
    addAndMakeVisible (prePostButton);
    startTimer (activeTickMs);
}

AudioLevelMeter::~AudioLevelMeter()
{
    stopTimer();
}

void AudioLevelMeter::setNumChannels (int numChannels)
{
    JUCE_ASSERT_MESSAGE_THREAD
    const auto count = juce::jlimit (0, maxChannels, numChannels);

    // Setting the same count again leaves levels, peaks and holds alone, so the bars do not jump.
    if (count == channelCount.load())
        return;

    // Entries beyond the old count are reset before the audio thread may see
    // them; those below it may be written meanwhile, which a reset tolerates.
    for (auto& channel : channels)
        channel.reset();

    channelCount = count;
    repaint();
}

AudioLevelMeter::ChannelData* AudioLevelMeter::getChannel (int channel) noexcept
{
    // A negative index, or one at or past the count, gives null, so callers have to check.
    // Pointers handed out earlier stay valid when the count shrinks.
    return juce::isPositiveAndBelow (channel, channelCount.load()) ? &channels[(size_t) channel] : nullptr;
}

bool AudioLevelMeter::advanceBallistics()
{
    bool changed = false;

    for (int i = 0; i < channelCount.load(); ++i)
    {
        auto& channel = channels[(size_t) i];
        const auto level = channel.level.load (std::memory_order_relaxed);

        // Each step closes 15% of the gap: from -60 towards -10 dB the first reaches -52.5 and the
        // next -46.125. Within 0.1 dB the value stops, so a steady level causes no further changes
        // here.
        if (std::abs (level - channel.displayLevel) > 0.1f)
        {
            channel.displayLevel += (level - channel.displayLevel) * (1.0f - 0.85f);
            changed = true;
        }

        // A higher level takes over the peak at once and starts a new hold of 90 ticks. After the
        // hold the peak falls 1/60 dB per tick, about 1 dB a second at 16 ms, until the level
        // overtakes it or it reaches the floor.
        if (level > channel.peak)
        {
            channel.peak = level;
            channel.peakHoldTicks = peakHoldTicks;
            changed = true;
        }
        else if (channel.peakHoldTicks < 1)
        {
            // Counts as a change even at the floor: an expired meter repaints each tick.
            channel.peak = juce::jmax (minimumLevel, channel.peak - peakFallPerTick);
            changed = true;
        }
        else
        {
            --channel.peakHoldTicks;
        }
    }

    return changed;
}

void AudioLevelMeter::timerCallback()
{
    std::array<std::pair<float, float>, maxChannels> shown;

    for (size_t i = 0; i < shown.size(); ++i)
        shown[i] = { channels[i].displayLevel, channels[i].peak };

    if (! advanceBallistics())
        return;

    bool visible = false, resting = true;

    for (size_t i = 0; i < (size_t) channelCount.load(); ++i)
    {
        const auto& channel = channels[i];
        // advanceBallistics() also reports a change for a peak already lying at the floor, so the
        // values themselves decide whether anything moved.
        visible = visible || shown[i] != std::make_pair (channel.displayLevel, channel.peak);
        resting = resting && channel.level.load (std::memory_order_relaxed) <= minimumLevel
                  && channel.displayLevel - minimumLevel <= 0.1f && channel.peak <= minimumLevel;
    }

    // A meter resting at the floor looks the same tick after tick: it is not
    // drawn again, and while everything sits at the floor it looks at the
    // audio thread's levels less often. Holds and falls keep their tick.
    if (visible)
        repaint();

    const auto period = resting ? restingTickMs : activeTickMs;

    // Restarting a timer begins its countdown anew, so this happens only when the period differs.
    // The first tick that finds a level above the floor goes back to 16 ms.
    if (getTimerInterval() != period)
        startTimer (period);
}

// On the -60 to +6 dB scale, 0.6 is -20.4 dB and 0.85 is -3.9 dB. The factor 4 stretches this band
// of 0.25 over the whole blend, so 0.725 is half way from green to orange.
juce::Colour AudioLevelMeter::barColour (float fraction) noexcept
{
    const juce::Colour green (0xff00ff00), orange (0xffff8000);

    if (fraction < 0.6f)
        return green;

    if (fraction < 0.85f)
        return green.interpolatedWith (orange, (fraction - 0.6f) * 4.0f);

    return juce::Colour (0xffff0000);
}

void AudioLevelMeter::paint (juce::Graphics& g)
{
    const auto w = getWidth(), h = getHeight();
    g.fillAll (backgroundColour);

    const auto count = channelCount.load();

    if (count == 0)
        return;

    const auto range = maximumLevel - minimumLevel;
    // Header, gap and scale divide the height without going negative: 200 pixels give 30, 5 and
    // 165, while 20 pixels give 20, 0 and 0.
    const auto top = juce::jmin (h, 30);
    const auto gap = juce::jmin (h - top, 5);
    const auto scaleHeight = (float) (h - top - gap);
    const auto scaleWidth = (float) juce::jmin (w, 50);
    const auto barsX = scaleWidth + 2.0f;
    const auto barsWidth = juce::jmax ((float) w - scaleWidth - 4.0f, 0.0f);
    const auto barsY = (float) (top + gap) + 2.0f;
    const auto barsHeight = juce::jmax (scaleHeight - 4.0f, 0.0f);
    const auto barsBottom = barsY + barsHeight;
    const auto channelWidth = juce::jmin (barsWidth / (float) count, 25.0f);

    g.setColour (juce::Colours::lightgrey);
    g.setFont (juce::Font (8.0f));

    for (const int mark : { 0, -6, -12, -18, -24, -30, -36, -48, -60 })
    {
        // At a height of 200, the 0 dB mark lands at 200 - 60 / 66 * 165 = 50 and the -60 dB mark
        // at the bottom edge.
        const auto y = (float) h - (((float) mark - minimumLevel) / range) * scaleHeight;

        if (scaleWidth - 15.0f > 0.0f)
            g.fillRect (0.0f, (float) (int) y, scaleWidth - 15.0f, 1.0f);

        g.drawText (juce::String (mark), (int) (scaleWidth - 40.0f), (int) (y - 6.0f), 35, 12,
                    juce::Justification::centredRight, true);
    }

    const auto labelHeight = juce::jmin (barsHeight, 15.0f);
    const auto valueHeight = juce::jmin (barsHeight - labelHeight, 12.0f);

    for (int i = 0; i < count; ++i)
    {
        const auto& channel = channels[(size_t) i];
        const auto x = barsX + (float) i * channelWidth;
        const juce::Rectangle<float> box (x + 1.0f, barsY, channelWidth - 2.0f, barsHeight);

        g.setColour (barFrameColour);
        g.drawRect (box, 1.0f);

        if (channel.displayLevel > minimumLevel)
        {
            const auto fraction = (channel.displayLevel - minimumLevel) / range;
            // A level above +6 dB gives a fraction over 1; the limit keeps the bar inside its
            // frame.
            const auto fill = juce::jmin (fraction * barsHeight, barsHeight);
            g.setColour (barColour (fraction));
            g.fillRect (x + 1.0f, barsBottom - fill, channelWidth - 2.0f, fill);
        }

        if (channel.peak > minimumLevel && channelWidth - 2.0f > 0.0f)
        {
            g.setColour (juce::Colours::white);
            g.fillRect (x + 1.0f, (float) (int) (barsBottom - ((channel.peak - minimumLevel) / range) * barsHeight),
                        channelWidth - 2.0f, 1.0f);
        }

        g.setColour (juce::Colours::white);
        g.setFont (juce::Font (8.0f));
        g.drawText (juce::String (i + 1), juce::Rectangle<float> (x, barsBottom - labelHeight, channelWidth, labelHeight),
                    juce::Justification::centred, true);

        const auto level = channel.level.load (std::memory_order_relaxed);

        if (level > -50.0f)
        {
            g.setFont (juce::Font (7.0f));
            g.drawText (juce::String (level),
                        juce::Rectangle<float> (x, barsBottom - labelHeight - valueHeight, channelWidth, valueHeight),
                        juce::Justification::centred, true);
        }
    }
}

void AudioLevelMeter::resized()
{
    prePostButton.setBounds (5, 5, 60, 25);
}
