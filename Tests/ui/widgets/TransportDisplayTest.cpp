/*
 * Checks the transport strip: its position texts, tempo entry, click areas, blinking light,
 * repaint behaviour and the way it follows the navigator. The text and light functions are static
 * and are tested with plain values, while the other tests build a display and drive it through its
 * editor, mouse events, the message loop or a navigator. The tempo lives in the Project singleton
 * and travels on the FastBus topic "tempo", both shared by the whole process, so a test that needs
 * a known tempo sets it first.
 */
#include "ui/widgets/TransportDisplayComponent.h"
#include "ui/arrangement/TrackNavigator.h"

#include "project/Project.h"
#include "scripting/FastBus.h"

#include "WidgetTestSupport.h"

#include <gtest/gtest.h>

using namespace widgettest;

TEST (TransportDisplay, BarBeatAndClockTexts)
{
    struct Case { double position, rate, tempo; int numerator, denominator; const char* barBeat; const char* clock; };
    // At 44100 Hz and 120 BPM a beat is 22050 samples and the third number counts quarters of a
    // beat, so 11025 gives 1.1.3. Values are cut off, not rounded: 5512 is just short of a quarter
    // beat and shows .124. In the long row 3723.5 s are 7447 beats, that is 1861 full bars and 3
    // beats, hence 1862.4.1. A zero tempo, rate or denominator gives 0.0.0, and a zero rate also
    // blanks the clock, but a zero numerator counts as one beat per bar.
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
    // Sets the tempo that the rejected entries must leave in place, before the listener exists to
    // count this publication.
    project->setTempoAndPublish (120.0f);

    TransportDisplayComponent display;
    auto& field = display.getTempoEditor();
    int heard = 0;
    FastTopic<float>::ScopedSubscription listener (FastBus::getInstance().getTopic<float> ("tempo"),
                                                  [&heard] (const FastTopic<float>&) { ++heard; });

    struct Case { const char* typed; float tempo; const char* shown; int notifications; };
    // The rows build on each other, as each starts from the tempo the previous one left. Both
    // limits, 40 and 300, are accepted. The second 300 changes nothing and so must publish
    // nothing.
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
        // Set without a notification, so that commitTempoText() alone takes the entry over.
        field.setText (c.typed, juce::dontSendNotification);
        display.commitTempoText();

        EXPECT_EQ (project->tempo.load(), c.tempo) << c.typed;
        EXPECT_EQ (field.getText(), c.shown) << c.typed;
        EXPECT_EQ (heard, c.notifications) << c.typed;
    }

    // Puts the shared project back to 120 for the tests that run afterwards.
    project->setTempoAndPublish (120.0f);
}

TEST (TransportDisplay, ClicksToggleOnlyInsideTheSwitches)
{
    TransportDisplayComponent display;
    display.setSize (480, 48);
    (void) display.createComponentSnapshot (display.getLocalBounds());

    // Boxes from x 10: clock 100, bar 80, rate 55, signature 40, light 20 -> metronome at 305.
    EXPECT_EQ (display.getMetronomeArea(), juce::Rectangle<int> (305, 10, 32, 28));
    // The metronome box ends at 305 + 32 = 337, and the 5-pixel gap puts the loop box at 342.
    EXPECT_EQ (display.getLoopArea(), juce::Rectangle<int> (342, 10, 32, 28));

    int metronomeCalls = 0, loopCalls = 0;
    display.onMetronomeToggled = [&] { ++metronomeCalls; };
    display.onLoopToggled = [&] { ++loopCalls; };

    // Hands a made-up event straight to mouseUp(), so no window or real mouse is needed.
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
    // The top left corner belongs to the box, while x = 374 = 342 + 32 is the first column outside
    // it. If that edge counted, the later click would switch the loop off again.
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

    // Sixty frames cover two full cycles, which shows that the pattern starts over at frame 30.
    for (int frame = 0; frame < 60; ++frame)
        if (TransportDisplayComponent::isLightOn (frame))
            lit.add (frame);

    EXPECT_EQ (lit, juce::Array<int> ({ 0, 1, 2, 3, 4, 30, 31, 32, 33, 34 }));
}

TEST (TransportDisplay, StopsHearingTheTempoTopicWhenDestroyed)
{
    {
        TransportDisplayComponent display;
        // Shows that the display was subscribed at all; without this, the silence after its
        // destruction would prove nothing.
        FastBus::publish ("tempo", 97.0f);
        EXPECT_EQ (display.getTempoEditor().getText(), "97.0");
    }

    // A display that is gone must not be called.
    FastBus::publish ("tempo", 98.0f);
    FastBus::publish ("tempo", 120.0f);
    // Getting here without a crash is the check itself.
    SUCCEED();
}

TEST (TransportDisplay, AtRestOnlyTheLightIsDrawnAgain)
{
    // Counts the strip's own repaint requests, whole and partial. JUCE hands
    // every request of a component to its cached image first; a window's
    // exposures (other tests' windows passing over it on the shared display)
    // are not requests of the component and are not counted.
    struct RepaintCounter : juce::CachedComponentImage
    {
        explicit RepaintCounter (juce::Component& c) : owner (c) {}
        // Nothing is cached, so the component is drawn afresh on each call.
        void paint (juce::Graphics& g) override { owner.paintEntireComponent (g, false); }
        // Returning true lets the request go on to the window; false would end it here and the
        // display would not be painted again.
        bool invalidateAll() override { ++wholeRequests; return true; }
        bool invalidate (const juce::Rectangle<int>& area) override
        {
            // A partial request that covers the whole component counts as a whole one, so a full
            // redraw cannot pass as a small one.
            ++(area.contains (owner.getLocalBounds()) ? wholeRequests : partRequests);
            return true;
        }
        void releaseResources() override {}

        juce::Component& owner;
        int wholeRequests = 0, partRequests = 0;
    };

    struct PaintedDisplay : TransportDisplayComponent
    {
        void paint (juce::Graphics& g) override { ++paints; TransportDisplayComponent::paint (g); }
        int paints = 0;
    };

    PaintedDisplay display;
    auto* counter = new RepaintCounter (display);
    display.setCachedComponentImage (counter);   // the component owns it
    display.setBounds (0, 0, 620, 60);
    display.addToDesktop (0);
    display.setVisible (true);
    ASSERT_TRUE (pumpUntil ([&] { return display.paints > 0; }));
    pump (300);   // the first look settles

    // Two seconds at rest: the light blinks (each blink a small repaint), the rest stays.
    const auto wholeBefore = counter->wholeRequests;
    const auto partBefore = counter->partRequests;
    pump (2000);
    EXPECT_EQ (counter->wholeRequests, wholeBefore);
    // Four blinks switch the light on and off 8 times in all. This is an upper limit, so a slow
    // timer does not fail the test.
    EXPECT_LE (counter->partRequests - partBefore, 8) << "about four blinks in two seconds";

    // Only the value is written and no repaint is requested, so the display has to notice the
    // change by itself while the loop runs.
    display.position = 44100.0;
    EXPECT_TRUE (pumpUntil ([&] { return counter->wholeRequests > wholeBefore; })) << "a new position is shown";
}

TEST (TransportDisplay, ShowsThePlayPositionWhilePlayingAndAfterASeek)
{
    TransportDisplayComponent display;
    TrackNavigator navigator (nullptr, nullptr, nullptr, &display);
    const auto rate = (double) Project::getInstance()->sampleRate.load();

    // The audio thread moves the position on; the display follows within its timer.
    navigator.setPlaying (true);
    // A tenth of a second past 4 s keeps the clock text within the fourth second in spite of
    // rounding to whole samples.
    navigator.advance ((int) std::lround (rate * 4.1));
    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
    EXPECT_TRUE (TransportDisplayComponent::getClockString (display.position, display.sampleRate).startsWith ("00:00:04."))
        << TransportDisplayComponent::getClockString (display.position, display.sampleRate);
    EXPECT_EQ (display.position, (double) navigator.getSamplePosition());
    EXPECT_EQ (display.sampleRate, rate);

    navigator.setPlaying (false);
    // The message loop does not run between the seek and the checks, so the navigator must write
    // the position to the display directly.
    navigator.setSamplePosition ((int) (rate * 9.0));
    EXPECT_EQ (display.position, (double) navigator.getSamplePosition()) << "a seek shows at once";
    EXPECT_GT (display.position, rate * 8.9);
}
