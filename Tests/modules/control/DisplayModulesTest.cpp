/*
 * Tests the display and control modules on their own, without a patch editor around them. A test
 * configures a module's pins, feeds them with values, audio or events, then calls process(), runs
 * the message loop or triggers pending work by hand, and reads the result from pins and getters.
 * Several tests send from a second thread and join it before checking, so the results do not
 * depend on timing.
 */
#include "ControlTestRig.h"

#include "modules/control/DisplayValueModule.h"
#include "modules/control/EventDisplayModule.h"
#include "modules/control/ImageModule.h"
#include "modules/control/Knob.h"
#include "modules/control/LabelModule.h"
#include "modules/control/LedModule.h"
#include "modules/control/MagnitudeModule.h"
#include "modules/control/SliderModule.h"
#include "modules/control/TextInputModule.h"
#include "modules/control/TriggerScriptModule.h"

#include "Support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <iterator>
#include <thread>

using namespace controltest;

namespace
{
    // Runs the message loop for the given time, so that updates posted by a module are carried out
    // before the test looks at them. It has to be called on the message thread.
    void runMessages (int ms = 40) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }
}

TEST (EventDisplay, RowsShowKindAndDescriptionNewestFirst)
{
    struct Case { int type; const char* name; int number, value, note; const char* kind; juce::Colour colour; const char* description; };
    // Each row gives an event and the text expected for it. Clock, start and stop have fixed
    // descriptions, so their name "x" must not appear, while the unknown type 9 falls back to its
    // bare name and white.
    const Case cases[] {
        { Event::GATE, "gate on", 1, 100, 0, "GATE", juce::Colours::green, "gate on (Gate: 100)" },
        { Event::NOTE, "note", 1, 90, 60, "NOTE", juce::Colours::cyan, "note (Note: 60, Vel: 90)" },
        { Event::CONTROLLER, "controller", 7, 64, 0, "CC", juce::Colours::yellow, "controller (CC7: 64)" },
        { Event::PITCH_BEND, "bend", 1, -200, 0, "PITCH", juce::Colours::orange, "bend (Pitch: -200)" },
        { Event::CLOCK, "x", 1, 0, 0, "CLK", juce::Colours::lightblue, "MIDI Clock" },
        { Event::START, "x", 1, 0, 0, "START", juce::Colours::lime, "MIDI Clock Start" },
        { Event::STOP, "x", 1, 0, 0, "STOP", juce::Colours::red, "MIDI Clock Stop" },
        { 9, "odd", 1, 0, 0, "UNKNOWN", juce::Colours::white, "odd" },
    };

    EventDisplayModule display (44100.0, 512);
    display.configurePins();

    for (const auto& c : cases)
    {
        auto* e = new Event();
        e->type = c.type;
        e->name = c.name;
        e->number = c.number;
        e->value = c.value;
        e->note = c.note;
        display.pins[0]->sendEvent (e);
    }

    const auto& rows = display.getEntries();
    // Stops the test if a row is missing or extra, as the loop below uses the row index to index
    // the cases.
    ASSERT_EQ (rows.size(), std::size (cases));

    for (size_t i = 0; i < rows.size(); ++i)
    {
        // With eight cases, row 0 is compared with cases[7], the event sent last.
        const auto& c = cases[std::size (cases) - 1 - i];  // newest first
        EXPECT_EQ (rows[i].kind, c.kind);
        EXPECT_EQ (EventDisplayModule::colourOf (rows[i].kind), c.colour);
        EXPECT_EQ (rows[i].description, c.description);
    }

    // JUCE counts months from 0, so this is January. One second and 5 milliseconds must end in
    // ":01.5": the milliseconds are not padded with zeros.
    EXPECT_TRUE (EventDisplayModule::timestampOf (juce::Time (2026, 0, 1, 12, 0, 1, 5).toMilliseconds()).endsWith (":01.5"));
}

TEST (EventDisplay, EventsFromSeveralThreadsAreAllKeptAndOneBurstGivesOneRefresh)
{
    EventDisplayModule display (44100.0, 512);
    display.configurePins();
    // Lets updates left over from creating the module run first, so they are not counted as part
    // of the burst.
    runMessages (40);
    const auto updatesBefore = display.getListUpdateCount();

    std::vector<std::thread> senders;

    // Four threads send 125 events each, 500 in all, which stays below the limit of a thousand
    // rows, so any missing row is a lost event. The values t * 1000 + i are all different.
    for (int t = 0; t < 4; ++t)
        senders.emplace_back ([&display, t]
        {
            for (int i = 0; i < 125; ++i)
                send (display.pins[0], Event::CONTROLLER, t * 1000 + i);
        });

    // All senders finish before the message loop runs again, so the whole burst is waiting at once
    // and can be answered by a single refresh.
    for (auto& sender : senders)
        sender.join();

    // While the list is being read, nothing is dropped.
    runMessages (60);
    EXPECT_EQ (display.getEntries().size(), 500u);
    EXPECT_EQ (display.getListUpdateCount() - updatesBefore, 1);
}

TEST (EventDisplay, KeepsTheNewestThousand)
{
    EventDisplayModule display (44100.0, 512);
    display.configurePins();

    // Sends the values 0 to 1000, one more than is kept, so the 0 is dropped and the rows run from
    // 1000 down to 1.
    for (int i = 0; i < 1001; ++i)
        send (display.pins[0], Event::CONTROLLER, i);

    const auto& rows = display.getEntries();
    ASSERT_EQ (rows.size(), 1000u);
    EXPECT_EQ (rows.front().value, 1000);
    EXPECT_EQ (rows.back().value, 1);
}

TEST (Led, RepaintsOnlyWhenItsLampChangesAndPostsNothingFromTheAudioThread)
{
    LedModule led;
    led.configurePins();
    Rig rig;
    auto& in = rig.valueInto (led.pins[0], 0.0f);
    led.process();
    // An input of 0 leaves the lamp dark, as it was, so there is nothing to repaint.
    EXPECT_FALSE (led.refresh());

    in.value = 0.5f;
    // A hundred calls on another thread, with no message loop running in this test: the change is
    // found when refresh() asks for it.
    std::thread audio ([&] { for (int i = 0; i < 100; ++i) led.process(); });
    audio.join();
    EXPECT_TRUE (led.isLit());
    EXPECT_TRUE (led.refresh());
    // refresh() reports a change once; asking again without a new change gives false.
    EXPECT_FALSE (led.refresh());

    in.value = 0.7f;  // still lit: no repaint
    led.process();
    EXPECT_FALSE (led.refresh());

    // With no cable there is no input to read, and process() must leave the level at 0.7 rather
    // than fall to 0.
    led.pins[0]->connections.clear();  // keeps the last level
    led.process();
    EXPECT_FLOAT_EQ (led.getLevel(), 0.7f);
}

TEST (Magnitude, MeasuresTheLastSamplesOfTheBlockItself)
{
    struct Case { int blockSize; int loudAt; float expected; };

    // Only the end of a long block counts: sample 100 is heard in a block of 256 but not in one of
    // 1024, where sample 900 is. With a block of 64, sample 700 lies beyond the block and must be
    // ignored although the buffer holds it.
    for (const auto& c : { Case { 256, 100, 0.8f }, Case { 1024, 100, 0.0f }, Case { 1024, 900, 0.8f }, Case { 64, 63, 0.8f },
                           Case { 64, 700, 0.0f } })
    {
        auto magnitude = configured<MagnitudeModule>();
        magnitude->setBuffersize (c.blockSize);
        Rig rig;
        auto& source = rig.audioInto (magnitude->pins[0]);
        source.buffer->clear();
        // The peak is negative, so an expected 0.8 shows that the absolute value is measured.
        source.buffer->setSample (0, c.loudAt, -0.8f);
        // A smaller sample follows the peak, so reporting the last loud sample instead of the
        // largest would give 0.5. The jmin keeps the index within the buffer.
        source.buffer->setSample (0, juce::jmin (c.loudAt + 1, Pin::maxBlockSize - 1), 0.5f);
        magnitude->process();
        EXPECT_FLOAT_EQ (magnitude->pins[1]->value.load(), c.expected) << c.blockSize << " " << c.loudAt;
    }
}

TEST (Knob, MidiLearnBindsOnTheNextControllerAndScales)
{
    Knob knob;
    knob.configurePins();

    knob.handleController (7, 50.0f);
    EXPECT_FLOAT_EQ (knob.value.load(), 0.0f);
    knob.handleController (1, 100.0f);  // a new knob answers controller 1 unscaled
    EXPECT_FLOAT_EQ (knob.pins[0]->value.load(), 100.0f);

    knob.setMinimum (0.0f);
    knob.setMaximum (1.0f);
    knob.midiLearn = true;
    // The message that binds the knob also sets it: 64 of 127 on a range of 0 to 1 gives about
    // 0.504. Learning then switches itself off.
    knob.handleController (74, 64.0f);
    EXPECT_FALSE (knob.midiLearn);
    EXPECT_TRUE (knob.isController.load());
    EXPECT_EQ (knob.controllerNumber, 74);
    EXPECT_EQ ((int) knob.controllerNumberValue.getValue(), 74);
    EXPECT_NEAR (knob.value.load(), 64.0f / 127.0f, 1.0e-5f);
}

TEST (Knob, PropertiesFollowTheCommonOnesAndLayersSizeTheDial)
{
    Knob knob;
    knob.configurePins();
    auto* list = knob.getProperties();
    juce::StringArray names;

    for (auto* p : *list)
    {
        // The name is read before the component is deleted; the components in the list are the
        // caller's to delete.
        names.add (p->getName());
        delete p;
    }

    EXPECT_EQ (names.joinIntoString (","), "Name,Display at root,Is instrument,Value,Minimum,Maximum,Stepsize,isController,Controller number");

    EXPECT_EQ (knob.getBounds().getWidth(), 90);
    EXPECT_EQ (knob.getHeight(), 30);
    EXPECT_EQ (knob.dial.getBounds(), juce::Rectangle<int> (2, 2, 26, 26));
    knob.setCurrentLayer (Module::CONTROLS);
    EXPECT_EQ (knob.getHeight(), 90);
    EXPECT_EQ (knob.dial.getBounds(), juce::Rectangle<int> (10, 18, 70, 70));
    // Both start as true, so the checks below can pass only if the call really wrote false into
    // them.
    bool takesClicks = true, childrenTakeClicks = true;
    knob.getInterceptsMouseClicks (takesClicks, childrenTakeClicks);
    EXPECT_FALSE (takesClicks);
    EXPECT_FALSE (childrenTakeClicks);
}

TEST (Slider, MovingTheFaderSendsOneControllerEventButSetValueSendsNone)
{
    SliderModule slider;
    slider.configurePins();
    Rig rig;
    auto& recorder = rig.recordFrom (slider.pins[1]);
    slider.setControllerNumber (11);

    slider.setValue (64.0f);
    EXPECT_EQ (recorder.size(), 0u);

    // The synchronous notification reaches the listeners before this call returns, so the event is
    // already recorded without running the message loop.
    slider.dial.setValue (64.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (slider.pins[0]->value.load(), 64.0f);
    const auto events = recorder.snapshot();
    ASSERT_EQ (events.size(), 1u);
    EXPECT_EQ (events[0].type, Event::CONTROLLER);
    EXPECT_EQ (events[0].number, 11);
    EXPECT_EQ (events[0].value, 64);

    slider.setName ("Cutoff");
    EXPECT_EQ (slider.sliderNameValue.toString(), "Cutoff");
}

TEST (TriggerScript, RunsOnlyMacrosInsideTheMacroFolderOncePerGateOn)
{
    // Created before the macro folder is looked up, so the folder and the files below belong to
    // the temporary home.
    ScopedTemporaryHome home;
    const auto folder = TriggerScriptModule::getMacroFolder();
    ASSERT_TRUE (folder.createDirectory());
    const auto inside = folder.getChildFile ("fade.js");
    ASSERT_TRUE (inside.replaceWithText ("1;"));
    const auto outside = folder.getParentDirectory().getChildFile ("evil.js");
    ASSERT_TRUE (outside.replaceWithText ("2;"));
    // The link lies inside the macro folder but leads to the file outside it, so comparing the
    // path's text alone would accept it; the target has to be resolved.
    const auto link = folder.getChildFile ("link.js");
    ASSERT_TRUE (outside.createSymbolicLink (link, true));

    std::vector<juce::String> ran;
    // Replaces the real runner with one that only notes the file name, so no script is executed
    // here.
    TriggerScriptModule::setScriptRunner ([&ran] (const juce::File& f) { ran.push_back (f.getFileName()); });

    TriggerScriptModule trigger;
    trigger.configurePins();
    trigger.setMacroPath (inside.getFullPathName());

    std::thread sender ([&] { gateOn (trigger.pins[0]); gateOn (trigger.pins[0]); });
    sender.join();
    send (trigger.pins[0], Event::GATE, 0);   // gate off: nothing
    send (trigger.pins[0], Event::CLOCK, 1);  // not a gate: nothing
    trigger.runPending();
    // The gates arrive on another thread and run in runPending(). Both count although they were
    // waiting together, and the gate off and the clock add nothing.
    EXPECT_EQ (ran.size(), 2u);

    for (const auto& refused : { outside, link })
    {
        ran.clear();
        trigger.setMacroPath (refused.getFullPathName());
        gateOn (trigger.pins[0]);
        trigger.runPending();
        EXPECT_TRUE (ran.empty()) << refused.getFullPathName();
        EXPECT_EQ (trigger.getMacroPath(), refused.getFullPathName());  // the path is kept
    }

    // The runner is shared by all trigger modules and refers to the local list, so it must be
    // removed before the list goes. Only expectations stand between setting and removing it, so no
    // early return can skip this.
    TriggerScriptModule::setScriptRunner (nullptr);
}

TEST (ImageModule, RefusesPicturesBeyondTheLimitsBeforeDecodingThem)
{
    juce::TemporaryFile small (".png"), huge (".png");

    {
        juce::Image picture (juce::Image::ARGB, 30, 20, true);
        juce::PNGImageFormat png;
        juce::FileOutputStream out (small.getFile());
        ASSERT_TRUE (png.writeImageToStream (picture, out));
    }

    {
        // A PNG header stating 60000 x 60000 pixels: decoding it would claim gigabytes.
        juce::MemoryBlock header;
        const juce::uint8 bytes[] { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                                    0, 0, 0xea, 0x60, 0, 0, 0xea, 0x60, 8, 6, 0, 0, 0, 0, 0, 0 };
        ASSERT_TRUE (huge.getFile().replaceWithData (bytes, sizeof (bytes)));
    }

    EXPECT_EQ (ImageModule::statedSize (small.getFile()), std::make_optional (juce::Point<int> (30, 20)));
    // The file ends after its header and holds no pixel data, so the size can only come from the
    // header.
    EXPECT_EQ (ImageModule::statedSize (huge.getFile()), std::make_optional (juce::Point<int> (60000, 60000)));

    ImageModule image;
    image.setImage (small.getFile().getFullPathName());
    EXPECT_EQ (image.getWidth(), 30);
    EXPECT_EQ (image.getHeight(), 20);
    EXPECT_TRUE (image.getDisplayImage().isValid());

    // The displayed picture follows the module's size rather than the 30 x 20 of its source.
    image.setSize (150, 50);
    EXPECT_EQ (image.getDisplayImage().getWidth(), 150);

    // A patch may ask for any size: one beyond the limit shows no picture.
    image.setSize (16000, 16000);
    EXPECT_FALSE (image.getDisplayImage().isValid());

    image.setImage (huge.getFile().getFullPathName());
    // The small picture loaded earlier must be gone as well: a refused file leaves no source
    // image, yet its path is remembered.
    EXPECT_FALSE (image.getSourceImage().isValid());
    EXPECT_EQ (image.getImagePath(), huge.getFile().getFullPathName());
}

TEST (Label, ShowsItsNameInLargeBoldTypeOnlyAndTurnsOrangeWhenSelected)
{
    LabelModule label ("Label");
    const auto font = label.nameLabel->getFont();
    EXPECT_TRUE (font.isBold());
    EXPECT_FLOAT_EQ (font.getHeight(), 24.0f);
    EXPECT_EQ (font.getTypefaceName(), "DejaVu Sans");
    EXPECT_EQ (label.nameLabel->getJustificationType(), juce::Justification (juce::Justification::centred));

    label.setSelected (true);
    EXPECT_EQ (label.nameLabel->findColour (juce::Label::textColourId), juce::Colours::orange);
    EXPECT_TRUE (label.selected);
    label.setSelected (false);
    EXPECT_EQ (label.nameLabel->findColour (juce::Label::textColourId), juce::Colours::white);

    // No frame and no icon: with an empty caption nothing at all is painted.
    label.nameLabel->setText ({}, juce::dontSendNotification);
    const auto image = label.createComponentSnapshot (label.getLocalBounds(), false);
    // The assertion ends the test at the first painted pixel instead of reporting every one.
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), 0) << x << "," << y;
}

TEST (DisplayValue, ShowsItsInputAndKeepsItWhenTheCableGoesButNotTheEvents)
{
    auto display = configured<DisplayValueModule>();
    Rig rig;
    rig.valueInto (display->pins[0], 0.5f);
    display->process();
    EXPECT_EQ (display->getShownText(), "Value :0.5");

    // Without a cable, process() must leave the shown text alone rather than go back to 0.
    display->pins[0]->connections.clear();
    display->process();
    EXPECT_EQ (display->getShownText(), "Value :0.5");

    // Events are kept, from any thread, but the text does not show them.
    std::thread ([&display] { send (display->pins[1], Event::GATE, 90, 61); }).join();
    // The sending thread has been joined, so the values can be read without waiting.
    EXPECT_FLOAT_EQ (display->lastEventValue.load(), 90.0f);
    EXPECT_EQ (display->lastEventNote.load(), 61);
    EXPECT_EQ (display->getShownText(), "Value :0.5");
}

TEST (TextInput, TypedTextGivesItsLeadingNumberAndTheCaptionShowsIt)
{
    auto input = configured<TextInputModule>();
    input->setName ("Gain");

    // Leading spaces are skipped and reading stops at the first character that is not part of the
    // number, so " 2.5dB" gives 2.5; text without a number gives 0.
    const struct { const char* typed; float output; } cases[] = { { "42", 42.0f }, { "abc", 0.0f }, { " 2.5dB", 2.5f }, { "-7", -7.0f } };

    for (const auto& c : cases)
    {
        input->value = c.typed;
        // The typed text reaches the output and the caption through the message loop, so neither
        // is checked before it has run.
        runMessages();
        EXPECT_FLOAT_EQ (input->pins[0]->value.load(), c.output) << c.typed;
        EXPECT_EQ (input->nameLabel->getText(), "Gain = " + juce::String (c.typed));
    }

    // Only the caption carries the typed value; the name stays "Gain" even while the label reads
    // "Gain = -7".
    EXPECT_EQ (input->getName(), "Gain");
    auto* shown = input->getProperties();
    ASSERT_EQ (shown->size(), 1);
    EXPECT_EQ ((*shown)[0]->getName(), "Value");
    for (auto* component : *shown)
        delete component;
}
