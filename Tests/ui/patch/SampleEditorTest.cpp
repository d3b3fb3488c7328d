/*
 * Drives the sampler's editor the way a user would, with keys, dropped files, buttons and sliders,
 * and checks the result in the module's slots. A key selects one slot, a drop or the load button
 * fills it, and the properties panel then writes start, end, pitch and loop into it. Clicks and
 * input from other threads take effect through the message loop, so most tests call settle()
 * before they look. The last test follows the recording state, which panel and module must keep in
 * step.
 */
#include "modules/sound/SamplerModule.h"
#include "modules/sound/SoundTestSupport.h"
#include "ui/patch/SampleEditor.h"
#include "Support/ComponentSearch.h"
#include "Support/MessageLoop.h"
#include "Support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
// Looks at direct children and needs both name and type to match, so a child of the same name but
// another type is passed over. A reference cannot be null, so a miss is recorded as a failure and
// then thrown to end the test.
template <typename Type>
Type& childNamed (juce::Component& parent, const juce::String& name)
{
    for (auto* child : parent.getChildren())
        if (child->getName() == name)
            if (auto* typed = dynamic_cast<Type*> (child))
                return *typed;

    ADD_FAILURE() << "no child named " << name;
    throw std::runtime_error ("missing child");
}

class SampleEditorTest : public TemporaryHomeTest
{
protected:
    // The pins are configured before the editor is asked for, and the tests use the raw pointer
    // the module hands out while the module lives.
    SampleEditorTest()
    {
        module = std::make_unique<SamplerModule> (44100.0, 512, nullptr);
        module->configurePins();
        editor = module->getEditor();
    }

    // Failed loads leave alert windows open, and these would otherwise be found by a later test.
    // This body runs before the members are destroyed, so the windows go while module and editor
    // still exist.
    ~SampleEditorTest() override
    {
        while (auto* alert = wirebank::test::openAlertWindow())
            delete alert;
    }

    juce::File tone (const juce::String& name, int frames)
    {
        auto file = home().getChildFile (name);
        // EXPECT and not ASSERT, because ASSERT returns without a value and so does not compile in
        // a function that returns a file.
        EXPECT_TRUE (soundtest::writeSineWav (file, 44100.0, 2, frames, 441.0));
        return file;
    }

    SamplePropertiesPanel& panel() { return editor->getPropertiesPanel(); }
    juce::Slider& slider (const char* name) { return childNamed<juce::Slider> (panel(), name); }
    // Lets queued work run: triggerClick() posts its click as a message, so nothing has happened
    // when it returns.
    static void settle() { wirebank::test::runMessageLoopFor (60); }

    std::unique_ptr<SamplerModule> module;
    SampleEditor* editor = nullptr;
};
}

TEST_F (SampleEditorTest, KeysFromTheScreenAndFromAMidiThreadSelectSlotsFromNote8On)
{
    ASSERT_NE (editor, nullptr);
    editor->setSize (500, 400);
    // The height of 400 is split 160, 160 and 80, that is two fifths, two fifths and one fifth.
    EXPECT_EQ (editor->getWaveformView().getBounds(), juce::Rectangle<int> (0, 0, 500, 160));
    EXPECT_EQ (editor->getPropertiesPanel().getBounds(), juce::Rectangle<int> (0, 160, 500, 160));
    EXPECT_EQ (editor->getKeyboard().getBounds(), juce::Rectangle<int> (0, 320, 500, 80));

    struct Case { int note; int expectedSlot; };
    // The order matters: 7 and 0 come first, while slot 64 is still selected, and show that they
    // leave it alone. Note 8 is the lowest that selects.
    for (const auto& c : { Case { 7, 64 }, Case { 0, 64 }, Case { 8, 8 }, Case { 127, 127 }, Case { 48, 48 } })
    {
        editor->getKeyboardState().noteOn (1, c.note, 1.0f);
        editor->getKeyboardState().noteOff (1, c.note, 0.0f);
        EXPECT_EQ (module->getSelectedSlot(), c.expectedSlot) << "on-screen key " << c.note;
    }

    // Live input arrives on the MIDI thread; the slot changes once the message thread ran.
    std::thread midi ([this] { editor->handleIncomingMidiMessage (nullptr, juce::MidiMessage::noteOn (3, 60, (juce::uint8) 100)); });
    // Joining before the message loop runs keeps the two threads from overlapping and guarantees
    // that the change is already queued.
    midi.join();
    settle();
    EXPECT_EQ (module->getSelectedSlot(), 60);
    EXPECT_TRUE (editor->getKeyboardState().isNoteOn (3, 60)) << "live input lights the key";

    std::thread low ([this] { editor->handleIncomingMidiMessage (nullptr, juce::MidiMessage::noteOn (1, 5, (juce::uint8) 100)); });
    low.join();
    settle();
    EXPECT_EQ (module->getSelectedSlot(), 60) << "keys 0 to 7 select nothing";
}

TEST_F (SampleEditorTest, ADroppedFileLoadsIntoTheSlotAndResetsTheSliderRanges)
{
    const auto file = tone ("kick.wav", 3000);
    editor->selectNote (40);
    editor->dropDescription (file.getFullPathName());
    settle();

    EXPECT_EQ (module->samplePaths[40], file.getFullPathName());
    EXPECT_EQ (module->getSlot (40)->length.load(), 3000);
    EXPECT_EQ (editor->getWaveformView().getNumFramesShown(), 3000);

    auto& start = slider ("sampleStartSlider");
    auto& end = slider ("sampleEndSlider");
    // For 3000 frames, start runs from 0 to the last frame, 2999, while end runs from 1 to 3000
    // and may equal the length.
    EXPECT_EQ (start.getMinimum(), 0.0);
    EXPECT_EQ (start.getMaximum(), 2999.0);
    EXPECT_EQ (end.getMinimum(), 1.0);
    EXPECT_EQ (end.getMaximum(), 3000.0);
    EXPECT_EQ (end.getValue(), 3000.0);
    EXPECT_EQ (slider ("pitchSlider").getValue(), 1.0);

    // A text that names no file loads nothing and refreshes from the unchanged slot.
    editor->dropDescription ("/no/such/file.wav");
    editor->dropDescription ("relative.wav");
    settle();
    EXPECT_EQ (module->samplePaths[40], file.getFullPathName());
    EXPECT_EQ (end.getMaximum(), 3000.0);

    // A key whose slot holds nothing clears the waveform.
    editor->selectNote (41);
    // There is no settle() here: selecting a key updates the waveform before selectNote() returns.
    EXPECT_EQ (editor->getWaveformView().getNumFramesShown(), 0);
}

TEST_F (SampleEditorTest, TheLoadButtonLoadsButLeavesTheSlidersUntilTheNextDrop)
{
    editor->selectNote (30);
    editor->dropDescription (tone ("first.wav", 2000).getFullPathName());
    settle();

    const auto second = tone ("second.wav", 5000);
    // Replacing this callback answers the choice of a file without opening a dialog. The file is
    // captured by copy, so the callback does not depend on the local variable.
    panel().chooseFile = [second] { return second; };
    childNamed<juce::Button> (panel(), "loadSampleButton").triggerClick();
    settle();

    EXPECT_EQ (module->samplePaths[30], second.getFullPathName());
    EXPECT_EQ (module->getSlot (30)->length.load(), 5000);
    EXPECT_EQ (editor->getWaveformView().getNumFramesShown(), 5000);
    EXPECT_EQ (slider ("sampleEndSlider").getMaximum(), 2000.0) << "ranges stay until the next drop";

    // A cancelled chooser changes nothing.
    panel().chooseFile = [] { return juce::File(); };
    childNamed<juce::Button> (panel(), "loadSampleButton").triggerClick();
    settle();
    EXPECT_EQ (module->samplePaths[30], second.getFullPathName());
}

TEST_F (SampleEditorTest, AFileTheSamplerCannotReadIsReportedAndLeavesTheSlot)
{
    editor->selectNote (20);
    const auto good = tone ("good.wav", 1000);
    // The later checks compare against this loaded slot, so the test stops here if the load fails.
    ASSERT_TRUE (editor->loadFile (good).wasOk());

    const auto text = home().getChildFile ("notes.txt");
    ASSERT_TRUE (text.replaceWithText ("not audio"));

    struct Case { juce::File file; const char* what; };
    for (const auto& c : { Case { text, "a text file" }, Case { home(), "a folder" },
                           Case { home().getChildFile ("gone.wav"), "a missing file" } })
    {
        // loadFile() hands the error back to its caller, with the full path in the message. The
        // old path and its 1000 frames have to survive each failure.
        const auto result = editor->loadFile (c.file);
        EXPECT_TRUE (result.failed()) << c.what;
        EXPECT_TRUE (result.getErrorMessage().contains (c.file.getFullPathName())) << c.what;
        EXPECT_EQ (module->samplePaths[20], good.getFullPathName()) << c.what;
        EXPECT_EQ (module->getSlot (20)->length.load(), 1000) << c.what;

        // A dropped folder goes the same way and does not throw.
        editor->dropDescription (c.file.getFullPathName());
        EXPECT_EQ (module->getSlot (20)->length.load(), 1000) << c.what;
        settle();
    }

    EXPECT_NE (wirebank::test::openAlertWindow(), nullptr) << "the failure is shown";
}

TEST_F (SampleEditorTest, SlidersWritePointsInsideTheSampleAndThePitch)
{
    editor->selectNote (10);
    editor->dropDescription (tone ("loop.wav", 4000).getFullPathName());
    settle();
    auto& sampler = *module->getSlot (10);

    // The fraction is cut off: 1234.7 gives 1234, where rounding would give 1235. The play
    // position moves along with the start. Synchronous notification runs the handler before
    // setValue() returns, so no settle() is needed.
    slider ("sampleStartSlider").setValue (1234.7, juce::sendNotificationSync);
    EXPECT_EQ (sampler.start.load(), 1234);
    EXPECT_EQ (sampler.position.load(), 1234);
    slider ("sampleEndSlider").setValue (3000.0, juce::sendNotificationSync);
    EXPECT_EQ (sampler.end.load(), 3000);

    slider ("pitchSlider").setValue (0.5, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (sampler.pitch.load(), 0.5f);
    // 0.51 lies between the steps 0.5 and 0.525 and is nearer to 0.5.
    slider ("pitchSlider").setValue (0.51, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (sampler.pitch.load(), 0.5f) << "steps of 0.025";

    childNamed<juce::ToggleButton> (panel(), "loopToggleButton").triggerClick();
    settle();
    EXPECT_TRUE (sampler.loop.load());

    // An empty slot shows disabled sliders, and nothing outside a sample is written.
    editor->selectNote (11);
    editor->dropDescription ({});
    settle();
    EXPECT_FALSE (slider ("sampleStartSlider").isEnabled());
    // Disabling a slider stops the mouse but not setValue(), so the slot itself is checked and
    // must stay at 0.
    slider ("sampleStartSlider").setValue (1.0, juce::sendNotificationSync);
    EXPECT_EQ (module->getSlot (11)->start.load(), 0);
}

TEST_F (SampleEditorTest, RecordingBlinksCountsSecondsAndRelabelsTheButton)
{
    struct Case { int seconds; const char* text; };
    // Minutes are not padded and seconds take two digits: 75 is 1 minute and 15 seconds, so
    // "1:15", and 600 gives "10:00".
    for (const auto& c : { Case { 0, "0:00" }, Case { 5, "0:05" }, Case { 60, "1:00" }, Case { 75, "1:15" }, Case { 600, "10:00" } })
        EXPECT_EQ (SamplePropertiesPanel::formatRecordingTime (c.seconds), c.text);

    auto& record = childNamed<juce::Button> (panel(), "recordButton");
    // The lamp is looked up by the name its component carries, "new button", so renaming it there
    // breaks this lookup.
    auto& lamp = childNamed<juce::Button> (panel(), "new button");
    auto& time = childNamed<juce::Label> (panel(), "timeLabel");
    EXPECT_EQ (record.getButtonText(), "Record sample");

    record.triggerClick();
    settle();
    EXPECT_TRUE (module->isRecording());
    EXPECT_EQ (record.getButtonText(), "Stop recording");

    // Long enough for the first one-second tick and, with the earlier settle(), still short of the
    // second. That tick writes the label before it counts up, so the label reads 0:00 while the
    // counter is 1.
    wirebank::test::runMessageLoopFor (1100);
    EXPECT_TRUE (lamp.getToggleState()) << "lit at the first tick";
    EXPECT_EQ (time.getText(), "0:00") << "the label runs one second behind";
    EXPECT_EQ (panel().getRecordingTime(), 1);

    record.triggerClick();
    settle();
    EXPECT_FALSE (module->isRecording());
    EXPECT_FALSE (panel().isRecording());
    // The first label, "Record sample", does not come back; after a recording the button reads
    // "Start recording".
    EXPECT_EQ (record.getButtonText(), "Start recording");

    // Stopping from the module side ends the panel's state too, once.
    record.triggerClick();
    settle();
    ASSERT_TRUE (panel().isRecording());
    // Here the module is stopped directly and the button is not touched, so the panel has to learn
    // of it through the message loop.
    module->stopRecording();
    settle();
    EXPECT_FALSE (panel().isRecording());
    EXPECT_EQ (record.getButtonText(), "Start recording");
}
