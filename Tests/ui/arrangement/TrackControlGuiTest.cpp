/*
 * Tests the track header: its layout, the way its buttons, sliders and boxes write to the track,
 * and the way it shows values that were changed elsewhere. The fixture supplies the navigator,
 * which makes a header for each added track, and the editor with the mixer panel. Controls are set
 * with synchronous notifications, so a handler has finished when the call returns and the track
 * can be read on the next line. In the other direction a test writes to the track and calls
 * syncTrackControls or one of the populate methods before it reads the header.
 */
#include "Support/FakePluginInstance.h"
#include "ui/GuiTestSupport.h"
#include "project/tracks/TrackActionFixture.h"

#include "engine/BusOut.h"
#include "engine/PluginModule.h"
#include "project/Settings.h"
#include "ui/arrangement/AutomationLane.h"
#include "ui/arrangement/TrackControl.h"

namespace
{
class TrackControlTest : public TrackActionFixture
{
protected:
    // Finds the header by the address of its track. A missing header throws, which googletest
    // reports as a failure of that test, so callers can use the reference without a null check.
    TrackControl& headerOf (Track& track)
    {
        for (auto& header : navigator.getTrackControls())
            if (header->getTrack() == &track)
                return *header;

        throw std::runtime_error ("no header");
    }


    // Builds a left click in the middle of the component with the given click count. It is handed
    // straight to a mouse handler, so no window, real pointer or message loop is needed.
    static juce::MouseEvent clickOn (juce::Component& component, int clicks)
    {
        const auto now = juce::Time::getCurrentTime();
        const juce::Point<float> at ((float) component.getWidth() / 2.0f, (float) component.getHeight() / 2.0f);
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, juce::ModifierKeys::leftButtonModifier,
                                 juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &component, &component, now,
                                 at, now, clicks, false);
    }
};

struct BoundsCase
{
    const char* name;
    juce::Rectangle<int> expected;
};
} // namespace

// The default lane height lays the header out as users see it.
TEST_F (TrackControlTest, AHeaderOfTheDefaultLaneHeightLaysOutItsRows)
{
    auto& track = *navigator.addTrack (Track::AUDIO, 44100.0);
    auto& header = headerOf (track);
    ASSERT_EQ (header.getBounds(), juce::Rectangle<int> (0, 25, 140, 85));

    // Must come before the bounds are read: the plug-in and parameter rows belong to the
    // automation view, and this also makes the lane visible and editable.
    header.automationButton.setToggleState (true, juce::sendNotificationSync);

    // The small buttons are 16 wide with a gap of 1, so they start at 10, 27, 44, 61 and 78. The
    // name, pan, volume and plug-in rows all end at x 134, 6 pixels before the header's right
    // edge. The plug-in box ends at y 81, 4 above the bottom, so nothing is left for the parameter
    // box and its height is 0.
    const std::pair<juce::Component*, BoundsCase> cases[] = {
        { &header.nameLabel, { "name", { 10, 4, 124, 16 } } },
        { &header.muteButton, { "mute", { 10, 22, 16, 18 } } },
        { &header.soloButton, { "solo", { 27, 22, 16, 18 } } },
        { &header.automationButton, { "automation", { 44, 22, 16, 18 } } },
        { &header.busAutomationButton, { "bus automation", { 61, 22, 16, 18 } } },
        { &header.recordButton, { "record", { 78, 22, 16, 18 } } },
        { &header.panLabel, { "pan label", { 98, 22, 18, 18 } } },
        { &header.panSlider, { "pan", { 116, 22, 18, 18 } } },
        { &header.volumeLabel, { "volume label", { 12, 43, 22, 16 } } },
        { &header.volumeSlider, { "volume", { 34, 43, 100, 16 } } },
        { &header.pluginBox, { "plug-in box", { 10, 62, 124, 19 } } },
        { &header.paramBox, { "parameter box", { 10, 81, 124, 0 } } },
    };

    for (const auto& [component, c] : cases)
        EXPECT_EQ (component->getBounds(), c.expected) << c.name;

    EXPECT_TRUE (track.pluginAutoVisible);
    EXPECT_TRUE (track.pluginAutomationLane->isEditing());
    EXPECT_TRUE (header.pluginBox.isVisible());
    EXPECT_FALSE (header.busBox.isVisible());

    // A lane too short for the rows: nothing goes negative.
    header.setSize (140, 30);

    for (const auto& [component, c] : cases)
    {
        EXPECT_GE (component->getWidth(), 0) << c.name;
        EXPECT_GE (component->getHeight(), 0) << c.name;
    }
}

TEST_F (TrackControlTest, ButtonsAndSlidersWriteTheTrackAndDoubleClicksReset)
{
    auto& track = *navigator.addTrack (Track::AUDIO, 44100.0);
    auto& header = headerOf (track);

    header.muteButton.setToggleState (true, juce::sendNotificationSync);
    header.soloButton.setToggleState (true, juce::sendNotificationSync);
    header.recordButton.setToggleState (true, juce::sendNotificationSync);
    EXPECT_TRUE (track.mute.load());
    EXPECT_TRUE (track.solo.load());
    EXPECT_TRUE (track.recording.load());
    // The arm is held twice, as the flag read above and as a value object that property views can
    // show. Both have to change together.
    EXPECT_TRUE ((bool) track.recordingValue.getValue()) << "the lane's Recording property does not show the arm";

    header.panSlider.setValue (-0.5, juce::sendNotificationSync);
    header.volumeSlider.setValue (0.25, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (track.pan.load(), -0.5f);
    EXPECT_FLOAT_EQ (track.volume.load(), 0.25f);

    // The handlers are called directly with a click count of 2. Pan goes back to the centre, 0,
    // and volume to full level, 1.0, in the track as well as in the slider.
    header.panSlider.mouseDoubleClick (clickOn (header.panSlider, 2));
    header.volumeSlider.mouseDoubleClick (clickOn (header.volumeSlider, 2));
    EXPECT_FLOAT_EQ (track.pan.load(), 0.0f);
    EXPECT_FLOAT_EQ (track.volume.load(), 1.0f);

    // The header mirrors values changed elsewhere at the next refresh.
    track.mute = false;
    // 1.4 is above full level but within the slider's range; a range that ended at 1 would cut it
    // and the header would show a wrong value.
    track.volume = 1.4f;
    navigator.syncTrackControls();
    EXPECT_FALSE (header.muteButton.getToggleState());
    EXPECT_NEAR (header.volumeSlider.getValue(), 1.4, 1.0e-6);
}

TEST_F (TrackControlTest, AutomaticArmingArmsTheChosenLaneOnlyInHeadersAndProperties)
{
    auto& first = *navigator.addTrack (Track::AUDIO, 44100.0);
    auto& second = *navigator.addTrack (Track::AUDIO, 44100.0);
    // The first track is armed by hand, so the automatic arming has to do both things: disarm this
    // one and arm the second.
    headerOf (first).recordButton.setToggleState (true, juce::sendNotificationSync);

    auto& settings = Settings::getInstance();
    // The settings are a singleton shared with other tests. The old value is put back right after
    // the call, before the checks, because headerOf can throw and would leave the setting changed.
    const auto arming = std::exchange (settings.autoTrackArming, true);
    navigator.applyAutoArm (&second);
    settings.autoTrackArming = arming;

    for (auto* track : { &first, &second })
    {
        const bool armed = track == &second;
        EXPECT_EQ (track->recording.load(), armed) << track->name;
        EXPECT_EQ ((bool) track->recordingValue.getValue(), armed) << track->name << ": the Recording property";
        EXPECT_EQ (headerOf (*track).recordButton.getToggleState(), armed) << track->name << ": the header";
    }
}

// Combo box ids start at 1 because JUCE uses 0 for "nothing selected". A parameter's id is its
// position in the plug-in plus 1, not its row in the box, so leaving out a parameter doesn't shift
// the ids of those behind it.
TEST_F (TrackControlTest, PluginBoxListsInstrumentAndInsertsAndParametersKeepTheirPositionsAsIds)
{
    auto& track = *navigator.addTrack (Track::INSTRUMENT, 44100.0);
    PluginModule instrument (44100.0, 512), effect (44100.0, 512);
    instrument.instance = std::make_unique<FakeInstance>();
    effect.instance = std::make_unique<FakeInstance>();
    // Has to be done before the box is filled. Position 1 is left out, so the ids are 1, 3 and 4
    // instead of 1, 2 and 3.
    static_cast<PlainParameter*> (effect.instance->getParameters()[1])->automatable = false;
    track.instrument = &instrument;
    track.inserts[2] = &effect;

    auto& header = headerOf (track);
    header.populatePluginBox();
    ASSERT_EQ (header.pluginBox.getNumItems(), 2);
    EXPECT_EQ (header.pluginBox.getItemText (0), "Instrument - " + instrument.getPluginName());
    // Slot 2 is shown counted from one, as "FX 3", while the automation target counts from zero
    // and starts with "fx2". Mixing up the two would address the wrong insert.
    EXPECT_EQ (header.pluginBox.getItemText (1), "FX 3 - " + effect.getPluginName());
    EXPECT_EQ (header.pluginBox.getSelectedId(), 1);

    header.pluginBox.setSelectedId (2, juce::sendNotificationSync);
    ASSERT_EQ (header.paramBox.getNumItems(), 3);
    EXPECT_EQ (header.paramBox.getItemId (0), 1);
    EXPECT_EQ (header.paramBox.getItemId (1), 3);
    EXPECT_EQ (header.paramBox.getItemId (2), 4);
    EXPECT_EQ (header.paramBox.getSelectedId(), 0);   // "Parameter " until the user chooses

    // A parameter with an id is keyed by it, one without by position and name.
    header.paramBox.setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ (track.automationTargetId, "fx2:cutoff");
    // Id 4 is position 3. That parameter has no id of its own, so the target is made of slot,
    // position and name: "fx2:3:Resonance".
    header.paramBox.setSelectedId (4, juce::sendNotificationSync);
    EXPECT_EQ (track.automationTargetId, "fx2:3:Resonance");

    // A plug-in gone since the boxes were filled changes nothing.
    effect.instance = nullptr;
    // Id 3 is still an item of the box, but there is no plug-in left to look it up in. The handler
    // has to check the instance, and the track keeps its last target.
    header.paramBox.setSelectedId (3, juce::sendNotificationSync);
    EXPECT_EQ (track.automationTargetId, "fx2:3:Resonance");

    // Without plug-ins the box says so and cannot be opened.
    track.instrument = nullptr;
    track.inserts[2] = nullptr;
    header.populatePluginBox();
    EXPECT_EQ (header.pluginBox.getItemText (0), "(kein Plugin)");
    EXPECT_FALSE (header.pluginBox.isEnabled());
    EXPECT_EQ (header.pluginBox.getSelectedId(), 0);
}

TEST_F (TrackControlTest, AnInstrumentModuleThatIsDeletedLeavesTheTrackWithoutAnInstrument)
{
    // The track kept pointing at the module after it was deleted (its
    // removal left the undo history, or a new patch came), and "Show Plugin",
    // scripts and the plug-in box used it.
    auto& track = *navigator.addTrack (Track::INSTRUMENT, 44100.0);
    auto instrument = std::make_unique<PluginModule> (44100.0, 512);
    instrument->instance = std::make_unique<FakeInstance>();
    track.setInstrument (instrument.get());

    auto& header = headerOf (track);
    header.populatePluginBox();
    ASSERT_EQ (header.pluginBox.getItemText (0), "Instrument - " + instrument->getPluginName());

    // Deletes the module without telling the track. The pointer must already be null on the next
    // line, with no message delivered in between.
    instrument = nullptr;
    EXPECT_EQ (track.instrument, nullptr);

    header.populatePluginBox();
    EXPECT_EQ (header.pluginBox.getItemText (0), "(kein Plugin)");
}

// A bus item's id is the bus index plus 1, not its row: index 4 gives id 5 and index 7 gives id 8.
// The track stores the index itself, so the choice still means the same bus when the list is in
// another order.
TEST_F (TrackControlTest, ChoosingABusValueSelectsThatBusLane)
{
    auto& panel = *editor.mixerPanel;
    std::vector<std::unique_ptr<BusOut>> buses;

    for (juce::int64 index : { 4, 7 })
    {
        buses.push_back (std::make_unique<BusOut>());
        buses.back()->index = index;
        buses.back()->setName ("Bus " + juce::String (index));
        // The panel gets plain pointers; the local vector owns the buses. They are entered before
        // the track is added, so that its bus box can list them.
        panel.busOutputs.push_back (buses.back().get());
    }

    auto& track = *navigator.addTrack (Track::AUDIO, 44100.0);
    auto& header = headerOf (track);
    header.busAutomationButton.setToggleState (true, juce::sendNotificationSync);
    EXPECT_TRUE (track.busAutoVisible);
    EXPECT_TRUE (header.busBox.isVisible());
    ASSERT_EQ (header.busBox.getNumItems(), 2);
    EXPECT_EQ (header.busBox.getSelectedId(), 5);   // the first bus while the track has no target
    EXPECT_EQ (header.busBox.getItemText (1), "Bus 7");

    // Each box writes its own part of the target: the first the bus, the second the parameter,
    // where id 3 stands for pan.
    header.busBox.setSelectedId (8, juce::sendNotificationSync);
    header.busParamBox.setSelectedId (3, juce::sendNotificationSync);
    EXPECT_EQ (track.busAutoBus, 7);
    EXPECT_EQ (track.busAutoParam, (int) Track::PAN);

    // The next refresh shows the target the track holds.
    navigator.syncTrackControls();
    EXPECT_EQ (header.busBox.getSelectedId(), 8);
    EXPECT_EQ (header.busParamBox.getSelectedId(), 3);

    // The panel belongs to the fixture and outlives the local buses, so its list has to be emptied
    // before they are destroyed. It also gives the case of a mixer with no bus.
    panel.busOutputs.clear();
    header.populateBusBox();
    EXPECT_EQ (header.busBox.getItemText (0), "(kein Bus)");
    EXPECT_FALSE (header.busBox.isEnabled());
}

// The look users see: stripe, panel colour and toggled buttons that sink their letter.
TEST_F (TrackControlTest, HeaderPicture)
{
    auto& track = *navigator.addTrack (Track::AUDIO, 44100.0);
    track.setName ("Drums");
    track.solo = true;
    // The solo flag and the name were set on the track; the header has to take them over before
    // the picture is made.
    navigator.syncTrackControls();
    auto& header = headerOf (track);

    const auto image = saveSnapshot (header, "track-header");
    const auto colour = track.getTrackColour();
    EXPECT_EQ (image.getPixelAt (1, 60), colour);                                                     // the stripe
    EXPECT_EQ (image.getPixelAt (6, 60), colour.withMultipliedSaturation (0.45f).withMultipliedBrightness (0.3f));
    EXPECT_LT (image.getPixelAt (139, 60).getBrightness(), image.getPixelAt (6, 60).getBrightness());  // the separator

    // The solo button is on (orange), mute off (dark panel).
    const auto solo = image.getPixelAt (header.soloButton.getX() + 2, header.soloButton.getBottom() - 4);
    const auto mute = image.getPixelAt (header.muteButton.getX() + 2, header.muteButton.getBottom() - 4);
    EXPECT_GT (solo.getRed(), 150);
    EXPECT_LT (mute.getRed(), 80);

    // The same letter, toggled on, is drawn one pixel lower.
    const auto lowestInk = [] (const juce::Image& picture)
    {
        for (int y = picture.getHeight(); --y >= 0;)
            for (int x = 0; x < picture.getWidth(); ++x)
                if (picture.getPixelAt (x, y).getBrightness() > 0.9f)
                    return y;

        return -1;
    };

    // No notification is sent here, as only the look matters and the track's mute flag should stay
    // as it is.
    header.muteButton.setToggleState (false, juce::dontSendNotification);
    // Dark in both states, so only the white letter is bright.
    header.muteButton.setColour (juce::TextButton::textColourOffId, juce::Colours::white);
    header.muteButton.setColour (juce::TextButton::buttonOnColourId, juce::Colour (TrackControl::panelColour));
    const auto off = header.muteButton.createComponentSnapshot (header.muteButton.getLocalBounds(), true, 1.0f);
    header.muteButton.setToggleState (true, juce::dontSendNotification);
    const auto on = header.muteButton.createComponentSnapshot (header.muteButton.getLocalBounds(), true, 1.0f);
    // With no bright pixel found there would be no letter to compare, so the test stops here.
    ASSERT_GE (lowestInk (off), 0);
    EXPECT_EQ (lowestInk (on), lowestInk (off) + 1);
}
