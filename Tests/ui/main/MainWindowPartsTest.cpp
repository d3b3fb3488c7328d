/*
 * Checks the small parts around the main window one by one: keyboard notes, status texts, toolbar
 * items, layout arithmetic, the saved device state and the safe removal of a display fed by the
 * audio thread. Most tests call a part directly with chosen numbers and compare exact results, so
 * a changed margin, limit or text shows up here. Time and key state are passed in as arguments,
 * which keeps the keyboard and pulse tests independent of real input and clocks. The last test is
 * different: it runs a second thread and relies on a lock and a flag to force one particular order
 * of events.
 */
#include "ui/main/AudioRefHolder.h"
#include "ui/main/ComputerKeyboard.h"
#include "ui/main/DefaultToolbarItemFactory.h"
#include "ui/main/DeviceStateFile.h"
#include "ui/main/StatusBarComponent.h"
#include "ui/main/StatusReadout.h"
#include "ui/main/StudioArrangement.h"
#include "ui/main/ToolbarComboBox.h"
#include "ui/main/TransportToolbarButton.h"

#include "Support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
    struct Played
    {
        std::vector<juce::MidiMessage> messages;
        // The returned sink points back at this object, so the object has to stay in place and
        // alive while the sink is in use.
        ComputerKeyboard::NoteSink sink() { return [this] (const juce::MidiMessage& m) { messages.push_back (m); }; }
    };

    // Builds a fake key state in which exactly the listed keys are down. The comparison is
    // case-sensitive, so the letters must be upper case to match the key codes asked for. An empty
    // list means that no key is down. The string is captured by value and so outlives the call.
    ComputerKeyboard::KeyIsDown keysDown (juce::String upperCaseKeys)
    {
        return [upperCaseKeys] (int code) { return upperCaseKeys.containsChar ((juce::juce_wchar) code); };
    }
}

TEST (ComputerKeyboard, PlaysTheFourteenKeysAsNotes36To49AtOctaveZero)
{
    ComputerKeyboard keyboard;
    const juce::String keys = "AWSEDFTGZHUJKO";

    // The position in the string gives the note: A at index 0 plays 36, W at index 1 plays 37, and
    // O at index 13 plays 49. One keyboard serves the whole loop, so each key is released before
    // the next is pressed; a key left down would add messages to the next round.
    for (int i = 0; i < keys.length(); ++i)
    {
        Played played;
        keyboard.update (keysDown (keys.substring (i, i + 1)), 1, played.sink());
        ASSERT_EQ (played.messages.size(), 1u) << keys[i];
        EXPECT_TRUE (played.messages[0].isNoteOn());
        EXPECT_EQ (played.messages[0].getNoteNumber(), 36 + i) << keys[i];
        EXPECT_EQ (played.messages[0].getVelocity(), 100);
        // The raw status byte also fixes the channel: 0x90 is a note-on on channel 1.
        EXPECT_EQ (played.messages[0].getRawData()[0], 0x90);

        keyboard.update (keysDown (""), 1, played.sink());
        ASSERT_EQ (played.messages.size(), 2u);
        // Expects a true note-off status, not a note-on with velocity 0, which MIDI also allows as
        // a release.
        EXPECT_EQ (played.messages[1].getRawData()[0], 0x80);
        EXPECT_EQ (played.messages[1].getNoteNumber(), 36 + i);
    }

    EXPECT_EQ (keyboard.getKeyToNote().count ('y'), 0u);
    EXPECT_EQ (keyboard.getKeyToNote().count ('l'), 0u);
}

TEST (ComputerKeyboard, OctavesStopAtEightAndZeroAndNotesAbove127AreNeverSent)
{
    ComputerKeyboard keyboard;
    EXPECT_FALSE (keyboard.lowerOctave());

    // Nine raises from octave 0 are one more than the range allows, so the last one must have no
    // effect.
    for (int i = 0; i < 9; ++i)
        keyboard.raiseOctave();

    EXPECT_EQ (keyboard.getOctave(), 8);

    Played atEight;
    // At octave 8 the lowest key would be 36 + 8 * 12 = 132, already above the MIDI limit of 127,
    // so the whole row stays silent.
    keyboard.update (keysDown ("AWSEDFTGZHUJKO"), 1, atEight.sink());
    EXPECT_TRUE (atEight.messages.empty());

    keyboard.lowerOctave();
    // An update with no keys down separates the two chords, so the keys count as newly pressed at
    // octave 7. There the row starts at 36 + 7 * 12 = 120.
    keyboard.update (keysDown (""), 1, atEight.sink());
    Played atSeven;
    keyboard.update (keysDown ("AWSEDFTGZHUJKO"), 1, atSeven.sink());
    std::vector<int> notes;
    for (auto& m : atSeven.messages)
        notes.push_back (m.getNoteNumber());
    // The order of messages within one update is not part of what is tested, so the notes are
    // sorted before comparing.
    std::sort (notes.begin(), notes.end());
    EXPECT_EQ (notes, (std::vector<int> { 120, 121, 122, 123, 124, 125, 126, 127 }));  // a..g; z..o would be 128..133
}

TEST (ComputerKeyboard, ReleasesWhereItPlayedAndLetsGoOfEverythingOnRequest)
{
    struct Case { int channel; int expectedChannel; };
    // Channels outside 1 to 16 are clamped to the nearest end: 0 becomes 1 and 17 becomes 16,
    // while 5 passes unchanged.
    for (auto c : { Case { 0, 1 }, Case { 5, 5 }, Case { 17, 16 } })
    {
        ComputerKeyboard keyboard;
        Played played;
        keyboard.update (keysDown ("A"), c.channel, played.sink());
        keyboard.raiseOctave();  // changed while the key is down
        // The release arrives with a different octave and channel from the press. The note-off
        // must still carry note 36 and the first channel, because a note-off for 48 or channel 3
        // would leave the original note sounding.
        keyboard.update (keysDown (""), 3, played.sink());

        ASSERT_EQ (played.messages.size(), 2u);
        EXPECT_EQ (played.messages[0].getChannel(), c.expectedChannel);
        EXPECT_TRUE (played.messages[1].isNoteOff());
        EXPECT_EQ (played.messages[1].getNoteNumber(), 36);
        EXPECT_EQ (played.messages[1].getChannel(), c.expectedChannel);
    }

    ComputerKeyboard keyboard;
    Played played;
    keyboard.update (keysDown ("ASD"), 1, played.sink());
    EXPECT_EQ (keyboard.getNumHeld(), 3);
    keyboard.releaseAll (played.sink());
    EXPECT_EQ (keyboard.getNumHeld(), 0);
    // Three note-ons from the press and three note-offs from releaseAll(), so the releases are at
    // indices 3 to 5.
    ASSERT_EQ (played.messages.size(), 6u);
    for (size_t i = 3; i < 6; ++i)
        EXPECT_TRUE (played.messages[i].isNoteOff());

    // The keys are still down, but their notes were let go: no second note-off,
    // and the next press plays again.
    keyboard.update (keysDown (""), 1, played.sink());
    EXPECT_EQ (played.messages.size(), 6u);
    keyboard.update (keysDown ("A"), 1, played.sink());
    EXPECT_EQ (played.messages.size(), 7u);
}

TEST (StatusReadout, ShowsTheNewestLoadAndEveryTenthTickTheMeanOfTen)
{
    StatusReadout readout;
    StatusReadout::Texts texts;

    for (int tick = 1; tick <= 10; ++tick)
    {
        // Feeds loads of 10, 20 and so on up to 100. The first nine ticks show the load just given
        // and report no mean.
        texts = readout.tick (tick * 10, true, 44100.0, 512, 120.0);

        if (tick < 10)
        {
            EXPECT_FALSE (texts.meanLoad.has_value());
            EXPECT_EQ (texts.cpu, "CPU: " + juce::String (tick * 10) + " %");
        }
    }

    ASSERT_TRUE (texts.meanLoad.has_value());
    // The ten loads add up to 550, so the mean is 55. The CPU text shows that mean on the tenth
    // tick, not the latest load of 100.
    EXPECT_EQ (*texts.meanLoad, 55);
    EXPECT_EQ (texts.cpu, "CPU: 55 %");
    EXPECT_EQ (texts.rate, "44.1 kHz / 512");
    EXPECT_EQ (texts.tempo, "Tempo: 120.0");
    EXPECT_TRUE (texts.ram.startsWith ("RAM: ") && texts.ram.endsWith (" MB")) << texts.ram;
    EXPECT_EQ (StatusReadout::formatRate (48000.0, 128), "48.0 kHz / 128");

    // Without an open device the engine's rate is only its default: say so instead.
    EXPECT_EQ (readout.tick (0, false, 44100.0, 512, 120.0).rate, "No audio device");
}

TEST (StatusReadout, ReadsResidentMemoryFromStatmAndSaysSoWhenItCannot)
{
    // The second field counts resident pages: 2560 pages of 4096 bytes are 10485760 bytes, or 10
    // MB in units of 1024 * 1024. The first field, 5000, must not be used.
    EXPECT_EQ (StatusReadout::parseStatm ("5000 2560 100 1 0 300 0", 4096), 10);
    EXPECT_FALSE (StatusReadout::parseStatm ("", 4096).has_value());
    EXPECT_FALSE (StatusReadout::parseStatm ("5000 x12", 4096).has_value());
    EXPECT_EQ (StatusReadout::formatRam (std::nullopt), "RAM: --");

    // Reads the memory of the test process itself, so just a lower bound can be expected.
    const auto own = StatusReadout::readResidentMegabytes();
    ASSERT_TRUE (own.has_value());
    EXPECT_GT (*own, 1);
}

// State 0 gives no highlight, state 1 a steady one, and state 2 one that is bright for the first
// half of a beat and dim for the second. At 120 BPM a beat lasts 500 ms, so the change comes at
// 250 and the next beat starts at 500. A tempo of 10 is treated as 20: the beat lasts 3000 ms and
// turns dim at 1500, where an unclamped beat of 6000 ms would still be bright.
TEST (TransportToolbarButton, PulsesOncePerBeatAndClampsSlowTempos)
{
    struct Case { int state; double tempo; double ms; int alpha; };
    const Case cases[] = {
        { 0, 120.0, 0.0, 0x00 },   { 1, 120.0, 300.0, 0xd9 },
        { 2, 120.0, 0.0, 0xe6 },   { 2, 120.0, 249.0, 0xe6 }, { 2, 120.0, 250.0, 0x26 }, { 2, 120.0, 499.0, 0x26 },
        { 2, 120.0, 500.0, 0xe6 }, { 2, 10.0, 1499.0, 0xe6 }, { 2, 10.0, 1500.0, 0x26 }, { 2, 10.0, 3000.0, 0xe6 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (TransportToolbarButton::highlightAlpha (c.state, c.tempo, c.ms), c.alpha)
            << "state " << c.state << " tempo " << c.tempo << " at " << c.ms;

    // The area is inset by 2 pixels on all sides, so 40 by 30 becomes 36 by 26. For 3 by 3 the
    // result would be -1, which is held at 0.
    EXPECT_EQ (TransportToolbarButton::highlightArea (3, 3), juce::Rectangle<float> (2.0f, 2.0f, 0.0f, 0.0f));
    EXPECT_EQ (TransportToolbarButton::highlightArea (40, 30), juce::Rectangle<float> (2.0f, 2.0f, 36.0f, 26.0f));
}

TEST (DefaultToolbarItemFactory, MakesTheEighteenItemsAndNothingElse)
{
    DefaultToolbarItemFactory factory;
    juce::Array<int> all, defaults;
    factory.getAllToolbarItemIds (all);
    factory.getDefaultItemSet (defaults);
    ASSERT_EQ (all.size(), 18);
    EXPECT_EQ (all, defaults);

    for (int i = 0; i < 18; ++i)
        EXPECT_EQ (all[i], i + 1);

    // Ids just outside the range give no item, yet getImage() still returns a drawable of 16 by
    // 16, so callers can use the image without checking for null.
    for (int id : { 0, 19, -1 })
    {
        EXPECT_EQ (std::unique_ptr<juce::ToolbarItemComponent> (factory.createItem (id)), nullptr) << id;
        const auto image = DefaultToolbarItemFactory::getImage (id);
        EXPECT_EQ (image->getDrawableBounds(), juce::Rectangle<float> (0, 0, 16, 16)) << id;
    }

    for (int id = 1; id <= 18; ++id)
    {
        // The factory returns a raw pointer that the caller owns, hence the unique_ptr.
        std::unique_ptr<juce::ToolbarItemComponent> item (factory.createItem (id));
        ASSERT_NE (item, nullptr);
        EXPECT_EQ (item->getItemId(), id);
        EXPECT_EQ (item->getButtonText(), DefaultToolbarItemFactory::getItemText (id));
        // Id 8 is the combo box, and 11 and 14 are the play and record buttons. Comparing both
        // sides as booleans also catches another id that wrongly gets one of these types.
        EXPECT_EQ (dynamic_cast<ToolbarComboBox*> (item.get()) != nullptr, id == 8) << id;
        EXPECT_EQ (dynamic_cast<TransportToolbarButton*> (item.get()) != nullptr, id == 11 || id == 14) << id;
    }

    std::unique_ptr<juce::ToolbarItemComponent> play (factory.createItem (11)), record (factory.createItem (14));
    EXPECT_EQ (dynamic_cast<TransportToolbarButton&> (*play).activeColour, juce::Colour (0xff32c850));
    EXPECT_EQ (dynamic_cast<TransportToolbarButton&> (*record).activeColour, juce::Colour (0xffdc2828));
    EXPECT_EQ (DefaultToolbarItemFactory::getItemText (1), "New");
    EXPECT_EQ (DefaultToolbarItemFactory::getItemText (18), "Fast forward");
}

TEST (ToolbarComboBox, OffersTheFourLayersAndSizesItselfOnlyOnAHorizontalToolbar)
{
    ToolbarComboBox item (8);
    ASSERT_EQ (item.comboBox.getNumItems(), 4);
    EXPECT_EQ (item.comboBox.getItemText (1), "Controls only");
    EXPECT_EQ (item.comboBox.getItemId (3), 4);

    // Starting at -1 shows whether the call wrote anything: on a vertical toolbar it must return
    // false and leave the preferred size alone.
    int preferred = -1, minimum = -1, maximum = -1;
    EXPECT_FALSE (item.getToolbarItemSizes (50, true, preferred, minimum, maximum));
    EXPECT_EQ (preferred, -1);
    EXPECT_TRUE (item.getToolbarItemSizes (50, false, preferred, minimum, maximum));
    EXPECT_EQ (juce::Array<int> ({ preferred, minimum, maximum }), juce::Array<int> ({ 125, 40, 150 }));

    // The box leaves 2 pixels in each direction, so 100 by 20 gives 98 by 18. Its height stops at
    // 22, so in an area 40 high it is centred instead of stretched.
    item.contentAreaChanged ({ 0, 0, 100, 20 });
    EXPECT_EQ (item.comboBox.getHeight(), 18);
    EXPECT_EQ (item.comboBox.getWidth(), 98);
    item.contentAreaChanged ({ 0, 0, 100, 40 });
    EXPECT_EQ (item.comboBox.getHeight(), 22);
    EXPECT_EQ (item.comboBox.getBounds().getCentre(), juce::Point<int> (50, 20));
}

TEST (StatusBarComponent, GivesEachLabelAColumnOfAtLeast110Pixels)
{
    StatusBarComponent bar;
    EXPECT_EQ (bar.cpuStatusLabel.getText(), "CPU: --");
    EXPECT_EQ (bar.rateStatusLabel.getText(), "-- kHz / --");

    struct Case { int width; int cpu, ram, rate, tempo; };
    // Margins of 8 pixels on both sides come off first, then the rest is split in four with a
    // minimum of 110. Width 456 leaves 440, exactly 110 each; 1016 leaves 1000, so 250 each. Width
    // 216 leaves 200: the first label takes 110, the second the remaining 90, and the last two get
    // nothing.
    for (auto c : { Case { 456, 110, 110, 110, 110 }, Case { 216, 110, 90, 0, 0 }, Case { 1016, 250, 250, 250, 250 } })
    {
        bar.setSize (c.width, 22);
        EXPECT_EQ (bar.cpuStatusLabel.getWidth(), c.cpu) << c.width;
        EXPECT_EQ (bar.ramStatusLabel.getWidth(), c.ram) << c.width;
        EXPECT_EQ (bar.rateStatusLabel.getWidth(), c.rate) << c.width;
        EXPECT_EQ (bar.tempoStatusLabel.getWidth(), c.tempo) << c.width;
        EXPECT_EQ (bar.cpuStatusLabel.getBounds().getPosition(), juce::Point<int> (8, 2));
        EXPECT_EQ (bar.tempoStatusLabel.getHeight(), 18);
    }
}

TEST (StudioArrangement, LaysTheWindowOutBelowTheMenuBarAndAboveTheStatusBar)
{
    const auto b = StudioArrangement::layout (1000, 700, true);
    EXPECT_EQ (b.menuBar, juce::Rectangle<int> (0, 0, 1000, 25));
    EXPECT_EQ (b.toolbar, juce::Rectangle<int> (0, 25, 1000, 50));
    // The menu bar and toolbar end at 75, and the dock starts one pixel below. It keeps 4 pixels
    // at the left and right, and ends at 674, 4 above the status bar at 678.
    EXPECT_EQ (b.dock, juce::Rectangle<int> (4, 76, 992, 598));
    EXPECT_EQ (b.statusBar, juce::Rectangle<int> (0, 678, 1000, 22));
    EXPECT_FALSE (b.dock.intersects (b.toolbar));
    EXPECT_FALSE (b.dock.intersects (b.statusBar));

    EXPECT_EQ (StudioArrangement::layout (1000, 700, false).dock, juce::Rectangle<int> (4, 76, 992, 645));
    // A window this small would give a negative width (6 - 8) and height, so both are held at 0
    // while the position stays the same.
    EXPECT_EQ (StudioArrangement::layout (6, 50, true).dock, juce::Rectangle<int> (4, 76, 0, 0));
}

using DeviceStateFileTest = TemporaryHomeTest;

TEST_F (DeviceStateFileTest, ReadsOnlyXmlAndWritesThroughATemporaryFile)
{
    const DeviceStateFile file (DeviceStateFile::getDefaultFile());
    // The default path is resolved inside the temporary home, so the test does not touch the
    // user's own settings.
    EXPECT_EQ (file.getFile(), home().getChildFile (".Wirebank/config.xml"));
    EXPECT_FALSE (file.read().has_value());

    file.getFile().createDirectory();
    EXPECT_FALSE (file.read().has_value()) << "a folder in its place";
    // The folder has to go before a file can be written under the same name.
    file.getFile().deleteRecursively();

    file.getFile().replaceWithText ("not < xml");
    EXPECT_FALSE (file.read().has_value());

    juce::XmlElement state ("DEVICESETUP");
    state.setAttribute ("deviceType", "JACK");
    state.setAttribute ("audioOutputDeviceName", "system");
    ASSERT_TRUE (file.write (state));
    const auto text = file.read();
    ASSERT_TRUE (text.has_value());
    EXPECT_TRUE (text->contains ("encoding=\"UTF-8\""));
    EXPECT_EQ (juce::parseXML (*text)->getStringAttribute ("deviceType"), "JACK");

    // Nothing half-written is left beside it.
    EXPECT_EQ (file.getFile().getParentDirectory().getNumberOfChildFiles (juce::File::findFiles), 1);

    const DeviceStateFile blocked (home().getChildFile ("plain-file/config.xml"));
    // A plain file stands where the parent folder should be, so the folder cannot be created and
    // write() has to report failure.
    home().getChildFile ("plain-file").replaceWithText ("x");
    EXPECT_FALSE (blocked.write (state));
}

namespace
{
    // The destructor clears alive, which lets the other thread notice a display deleted while it
    // is being written to. Both fields are atomic because two threads use them.
    struct FedDisplay : juce::Component
    {
        ~FedDisplay() override { alive = false; }
        std::atomic<bool> alive { true };
        std::atomic<int> writes { 0 };
    };
}

TEST (AudioRefHolder, WithdrawsItsDisplayAndWaitsOutACallbackBeforeDeletingIt)
{
    juce::CriticalSection callbackLock;
    std::atomic<FedDisplay*> published { nullptr };
    // Building the holder already publishes the display pointer, so a callback could pick it up
    // from here on.
    auto holder = std::make_unique<AudioRefHolder<FedDisplay>> (published, std::make_unique<FedDisplay>(), callbackLock);
    auto* display = holder->getDisplay();
    ASSERT_EQ (published.load(), display);

    holder->setSize (120, 40);
    EXPECT_EQ (display->getBounds(), juce::Rectangle<int> (0, 0, 120, 40));

    // A callback that has read the pointer and is still writing into the display.
    std::atomic<bool> inCallback { false }, sawDeadDisplay { false };
    std::thread audio ([&]
    {
        // The lock is held for the whole simulated callback, about 100 ms (50 rounds of 2 ms),
        // which leaves the main thread ample time to start deleting the holder in the middle of
        // it.
        const juce::ScopedLock lock (callbackLock);
        auto* target = published.load();
        // Set after the lock is taken and the pointer read, so the main thread cannot go ahead
        // while the callback has yet to start.
        inCallback = true;

        for (int i = 0; i < 50; ++i)
        {
            if (target != nullptr && ! target->alive)
                sawDeadDisplay = true;

            if (target != nullptr)
                ++target->writes;

            juce::Thread::sleep (2);
        }
    });

    while (! inCallback)
        juce::Thread::yield();

    // The destructor must withdraw the pointer, then wait for callbackLock before it frees the
    // display. Without that wait the display would go away while the loop is still writing into
    // it.
    holder = nullptr;
    // Joining comes before the checks, since the thread refers to local variables of this test and
    // may still set sawDeadDisplay.
    audio.join();

    EXPECT_FALSE (sawDeadDisplay);
    EXPECT_EQ (published.load(), nullptr);
}
