#include "ui/widgets/TransportDisplayComponent.h"

#include "project/Project.h"
#include "scripting/FastBus.h"

#include "WidgetTestSupport.h"

#include <gtest/gtest.h>

using namespace widgettest;

TEST (TransportDisplay, BarBeatAndClockTexts)
{
    struct Case { double position, rate, tempo; int numerator, denominator; const char* barBeat; const char* clock; };
    const Case cases[] = {
        { 0, 44100, 120, 4, 4, "1.1.1", "00:00:00.000" },
        { 22050, 44100, 120, 4, 4, "1.2.1", "00:00:00.500" },
        { 11025, 44100, 120, 4, 4, "1.1.3", "00:00:00.250" },
        { 5512, 44100, 120, 4, 4, "1.1.1", "00:00:00.124" },
        { 88200, 44100, 120, 4, 4, "2.1.1", "00:00:02.000" },
        { 176400, 44100, 120, 4, 4, "3.1.1", "00:00:04.000" },
        { 3723500, 1000, 120, 4, 4, "1862.4.1", "01:02:03.500" },
        { 22050, 44100, 0, 4, 4, "0.0.0", "00:00:00.500" },
        { 22050, 0, 120, 4, 4, "0.0.0", "--:--:--.---" },
        { 22050, 44100, 120, 4, 0, "0.0.0", "00:00:00.500" },
        { 22050, 44100, 120, 0, 4, "2.1.1", "00:00:00.500" },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (TransportDisplayComponent::getBarBeatString (c.position, c.rate, c.tempo, c.numerator, c.denominator), c.barBeat)
            << c.position << " @ " << c.rate;
        EXPECT_EQ (TransportDisplayComponent::getClockString (c.position, c.rate), c.clock) << c.position << " @ " << c.rate;
    }
}

TEST (TransportDisplay, TempoEntryAcceptsFortyToThreeHundredAndPublishesOnce)
{
    auto* project = Project::getInstance();
    ASSERT_NE (project, nullptr);
    project->setTempoAndPublish (120.0f);

    TransportDisplayComponent display;
    auto& field = display.getTempoEditor();
    int heard = 0;
    FastTopic<float>::ScopedSubscription listener (FastBus::getInstance().getTopic<float> ("tempo"),
                                                  [&heard] (const FastTopic<float>&) { ++heard; });

    struct Case { const char* typed; float tempo; const char* shown; int notifications; };
    const Case cases[] = {
        { "39", 120.0f, "120", 0 },
        { "301", 120.0f, "120", 0 },
        { "", 120.0f, "120", 0 },
        { "128", 128.0f, "128.0", 1 },
        { "40", 40.0f, "40.0", 1 },
        { "300", 300.0f, "300.0", 1 },
        { "300", 300.0f, "300", 0 },
    };

    for (const auto& c : cases)
    {
        heard = 0;
        field.setText (c.typed, juce::dontSendNotification);
        display.commitTempoText();

        EXPECT_EQ (project->tempo.load(), c.tempo) << c.typed;
        EXPECT_EQ (field.getText(), c.shown) << c.typed;
        EXPECT_EQ (heard, c.notifications) << c.typed;
    }

    project->setTempoAndPublish (120.0f);
}

TEST (TransportDisplay, ClicksToggleOnlyInsideTheSwitches)
{
    TransportDisplayComponent display;
    display.setSize (480, 48);
    (void) display.createComponentSnapshot (display.getLocalBounds());

    // Boxes from x 10: clock 100, bar 80, rate 55, signature 40, light 20 -> metronome at 305.
    EXPECT_EQ (display.getMetronomeArea(), juce::Rectangle<int> (305, 10, 32, 28));
    EXPECT_EQ (display.getLoopArea(), juce::Rectangle<int> (342, 10, 32, 28));

    int metronomeCalls = 0, loopCalls = 0;
    display.onMetronomeToggled = [&] { ++metronomeCalls; };
    display.onLoopToggled = [&] { ++loopCalls; };

    const auto clickAt = [&display] (int x, int y)
    {
        const juce::MouseEvent event (juce::Desktop::getInstance().getMainMouseSource(), { (float) x, (float) y }, {}, 1.0f,
                                      0.0f, 0.0f, 0.0f, 0.0f, &display, &display, juce::Time(), { (float) x, (float) y },
                                      juce::Time(), 1, false);
        display.mouseUp (event);
    };

    clickAt (320, 20);
    EXPECT_TRUE (display.isMetronomeEnabled());
    clickAt (339, 20);  // the 5-pixel gap
    EXPECT_FALSE (display.loopOn);
    clickAt (342, 10);
    EXPECT_TRUE (display.loopOn);
    clickAt (374, 10);  // right edge is outside
    EXPECT_TRUE (display.loopOn);

    EXPECT_EQ (metronomeCalls, 1);
    EXPECT_EQ (loopCalls, 1);
}

TEST (TransportDisplay, ActivityLightIsLitFiveTicksOutOfThirty)
{
    juce::Array<int> lit;

    for (int frame = 0; frame < 60; ++frame)
        if (TransportDisplayComponent::isLightOn (frame))
            lit.add (frame);

    EXPECT_EQ (lit, juce::Array<int> ({ 0, 1, 2, 3, 4, 30, 31, 32, 33, 34 }));
}

TEST (TransportDisplay, StopsHearingTheTempoTopicWhenDestroyed)
{
    {
        TransportDisplayComponent display;
        FastBus::publish ("tempo", 97.0f);
        EXPECT_EQ (display.getTempoEditor().getText(), "97.0");
    }

    // A display that is gone must not be called.
    FastBus::publish ("tempo", 98.0f);
    FastBus::publish ("tempo", 120.0f);
    SUCCEED();
}

TEST (TransportDisplay, AtRestOnlyTheLightIsDrawnAgain)
{
    // Counts the paints that draw the whole strip and those of a part of it.
    struct CountingDisplay : TransportDisplayComponent
    {
        void paint (juce::Graphics& g) override
        {
            ++(g.getClipBounds().contains (getLocalBounds()) ? wholePaints : partPaints);
            TransportDisplayComponent::paint (g);
        }

        int wholePaints = 0, partPaints = 0;
    };

    CountingDisplay display;
    display.setBounds (0, 0, 620, 60);
    display.addToDesktop (0);
    display.setVisible (true);
    ASSERT_TRUE (pumpUntil ([&] { return display.wholePaints > 0; }));
    pump (300);   // the window's first exposures

    // Two seconds at rest: the light blinks (each blink a small repaint), the rest stays.
    const auto wholeBefore = display.wholePaints;
    pump (2000);
    EXPECT_EQ (display.wholePaints, wholeBefore);
    EXPECT_LE (display.partPaints, 8) << "about four blinks in two seconds";

    display.position = 44100.0;
    EXPECT_TRUE (pumpUntil ([&] { return display.wholePaints > wholeBefore; })) << "a new position is shown";
}
