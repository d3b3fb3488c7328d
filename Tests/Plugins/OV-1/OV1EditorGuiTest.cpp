/*
 * Operates the OV-1 editor as a user would and checks what becomes of the processor, the preset
 * files and the drawing. Buttons are clicked by code and names are handed straight to the preset
 * dialogs. A click is delivered through the message loop, so the loop must run for a moment before
 * its result can be read. Message boxes are replaced by functions that record the title and keep
 * the callback, and the test then gives the answer itself. Preset files land in a temporary home,
 * and the visualizer is ticked by hand.
 */
#include "OV1AudioProcessorEditor.h"
#include "OV1Render.h"

#include "Plugins/Kit/SynthEditorTesting.h"
#include "Support/MessageLoop.h"
#include "Support/TestArtifacts.h"

#include <gtest/gtest.h>

using namespace OV1Render;

using namespace SynthEditorTesting;

class OV1Editor : public PresetDialogsTest
{
protected:
    // Has to match the path the plugin works out for itself. A juce::File is only a path, so
    // asking for it creates nothing on disk.
    juce::File folder() const { return home().getChildFile (".config/OV-1/Presets"); }
};

TEST_F (OV1Editor, LaysOutItsControlsAtTheirBounds)
{
    OV1AudioProcessor processor;
    OV1AudioProcessorEditor editor (processor);

    using R = juce::Rectangle<int>;
    // Rectangles are x, y, width and height within each component's parent. The knobs listed
    // include the four corners of the grid, which pin its outer columns and both rows: in the
    // upper row a label ends at 366 + 18 = 384 and its slider starts at 388.
    const std::pair<juce::Component*, R> expected[] {
        { &editor.titleLabel, R (24, 8, 212, 38) }, { &editor.subtitleLabel, R (24, 46, 212, 16) },
        { &editor.presetBox, R (272, 16, 517, 38) }, { &editor.prevButton, R (797, 16, 28, 38) },
        { &editor.nextButton, R (828, 16, 28, 38) }, { &editor.saveButton, R (866, 16, 70, 38) },
        { &editor.deleteButton, R (942, 16, 70, 38) }, { &editor.folderButton, R (1018, 16, 70, 38) },
        { &editor.visualizer, R (20, 84, 1060, 248) },
        { &editor.textureKnob.label, R (36, 366, 171, 18) }, { &editor.releaseKnob.slider, R (895, 388, 163, 60) },
        { &editor.movementKnob.label, R (36, 504, 171, 18) }, { &editor.widthKnob.slider, R (895, 526, 163, 60) },
        { &editor.brightnessKnob.slider, R (382, 388, 163, 60) },
        { &editor.characterLabel, R (32, 630, 200, 16) }, { &editor.characterBox, R (32, 650, 200, 12) },
        { &editor.octaveLabel, R (248, 630, 170, 16) }, { &editor.octaveSlider, R (248, 650, 170, 12) },
        { &editor.volumeKnob.label, R (888, 630, 180, 16) }, { &editor.volumeKnob.slider, R (888, 652, 180, 8) },
        { &editor.keyboard, R (20, 684, 1060, 64) },
    };
    for (const auto& [component, bounds] : expected)
        EXPECT_EQ (component->getBounds(), bounds) << component->getName() << " " << component->getBounds().toString();

    EXPECT_EQ (editor.volumeKnob.slider.getSliderStyle(), juce::Slider::LinearHorizontal);
    EXPECT_EQ (editor.volumeKnob.slider.getTextBoxPosition(), juce::Slider::TextBoxRight);
    EXPECT_EQ (editor.titleLabel.getText(), "OV - 1");

    set (processor, "character", 4.0f);
    // Lets pending interface updates run before the box's text is read.
    wirebank::test::runMessageLoopFor (30);
    EXPECT_EQ (editor.characterBox.getText(), "Glass");
    saveScreenshot (editor, "OV-1-editor.png");
}

TEST_F (OV1Editor, ListsStepsAndChoosesPresets)
{
    ASSERT_TRUE (folder().createDirectory().wasOk());
    // The files exist before the processor is built, so its first list already holds them. The
    // second one shares its name with a factory preset on purpose, to test how the two are told
    // apart.
    ASSERT_TRUE (folder().getChildFile ("a.xml").replaceWithText (R"(<OV1Preset name="Mine" texture="0.9"/>)"));
    ASSERT_TRUE (folder().getChildFile ("b.xml").replaceWithText (R"(<OV1Preset name="Velvet Pad" texture="0.1"/>)"));
    OV1AudioProcessor processor;
    OV1AudioProcessorEditor editor (processor);

    // Headings take up a position but no id, so positions and ids drift apart: the first user
    // preset is at position 22 with id 21.
    const auto items = itemsOf (editor.presetBox);
    EXPECT_EQ (items[0], "FACTORY:");
    EXPECT_EQ (items[1], "1=Velvet Pad");
    EXPECT_EQ (items[20], "20=Default");
    EXPECT_EQ (items[21], "USER:");
    EXPECT_EQ (items[22], "21=Mine");
    EXPECT_EQ (editor.presetBox.getText(), "Velvet Pad");

    // Previous from the first wraps to the last user preset; next wraps back.
    editor.prevButton.triggerClick();
    wirebank::test::runMessageLoopFor (30);
    EXPECT_EQ (processor.presetManager.currentPresetName, "Velvet Pad");
    EXPECT_FALSE (processor.presetManager.currentIsFactory);
    // The name cannot tell the two "Velvet Pad" presets apart, but the texture can: 0.1 comes from
    // the user file and 0.45 from the factory preset.
    EXPECT_NEAR (processor.apvts.getRawParameterValue ("texture")->load(), 0.1f, 1.0e-3f);
    EXPECT_EQ (editor.presetBox.getSelectedId(), 1) << "the first item of that name is shown";

    editor.nextButton.triggerClick();
    wirebank::test::runMessageLoopFor (30);
    EXPECT_EQ (processor.presetManager.currentPresetName, "Velvet Pad");
    EXPECT_TRUE (processor.presetManager.currentIsFactory);
    EXPECT_NEAR (processor.apvts.getRawParameterValue ("texture")->load(), 0.45f, 1.0e-3f);

    // Choosing by name: the factory preset of that name wins; the current name applies nothing.
    set (processor, "texture", 0.33f);
    editor.presetBox.setSelectedId (1, juce::sendNotificationSync);
    EXPECT_NEAR (processor.apvts.getRawParameterValue ("texture")->load(), 0.33f, 1.0e-3f);
    editor.presetBox.setSelectedId (21, juce::sendNotificationSync);
    EXPECT_NEAR (processor.apvts.getRawParameterValue ("texture")->load(), 0.9f, 1.0e-3f);
    EXPECT_EQ (processor.presetManager.currentPresetName, "Mine");
}

TEST_F (OV1Editor, SavesUnderSanitisedFileNamesInsideTheFolder)
{
    OV1AudioProcessor processor;
    OV1AudioProcessorEditor editor (processor);
    watch (editor.presetDialogs);
    // Set before saving, to show later that the file holds the current parameter values.
    set (processor, "warmth", 0.123f);

    struct Row { const char* typed; const char* file; const char* name; };
    // Dots, slashes, backslashes and colons each become an underscore, so the six characters of
    // "../../" turn into six underscores. Outer spaces are trimmed from both names, while the name
    // inside the XML otherwise stays as typed. Accented letters are kept, and a factory name may
    // be used again for a user preset.
    const Row rows[] { { "  Night Drive  ", "Night Drive.xml", "Night Drive" }, { "../../escape", "______escape.xml", "../../escape" },
                       { "a/b\\c:d", "a_b_c_d.xml", "a/b\\c:d" }, { "Velvet Pad", "Velvet Pad.xml", "Velvet Pad" },
                       { "Für Elise", "Für Elise.xml", "Für Elise" } };
    for (const auto& row : rows)
    {
        // The rows hold UTF-8 bytes, which JUCE's plain const char* constructor does not decode;
        // "Für" would be garbled without fromUTF8.
        editor.presetDialogs.saveTypedName (juce::String::fromUTF8 (row.typed));
        const auto file = folder().getChildFile (juce::String::fromUTF8 (row.file));
        ASSERT_TRUE (file.existsAsFile()) << row.file;
        EXPECT_EQ (juce::parseXML (file)->getStringAttribute ("name"), juce::String::fromUTF8 (row.name));
        EXPECT_EQ (processor.presetManager.currentPresetName, juce::String::fromUTF8 (row.name));
        EXPECT_FALSE (processor.presetManager.currentIsFactory);
    }
    EXPECT_NEAR (juce::parseXML (folder().getChildFile ("Night Drive.xml"))->getDoubleAttribute ("warmth"), 0.123, 1.0e-4);
    // Searches the whole home, not just the preset folder. Unchanged, "../../escape" would have
    // landed two levels up in .config, which this search would find as a file too many or in the
    // wrong place.
    EXPECT_EQ (home().findChildFiles (juce::File::findFiles, true, "*.xml").size(), 5);

    // Spaces alone trim to an empty name, which saves nothing and opens no message.
    editor.presetDialogs.saveTypedName ("   ");
    EXPECT_EQ (folder().findChildFiles (juce::File::findFiles, false).size(), 5);
    EXPECT_TRUE (shown.isEmpty());
}

TEST_F (OV1Editor, DeletesOnlyConfirmedUserPresets)
{
    OV1AudioProcessor processor;
    OV1AudioProcessorEditor editor (processor);
    watch (editor.presetDialogs);

    // A new processor starts on a factory preset, so the click must end in a refusal with no
    // question asked.
    editor.deleteButton.triggerClick();
    wirebank::test::runMessageLoopFor (20);
    EXPECT_EQ (shown, juce::StringArray { "Cannot delete factory preset" });

    // Saving makes "Keep Me" the current preset, and that is what the delete button acts on.
    editor.presetDialogs.saveTypedName ("Keep Me");
    shown.clear();
    editor.deleteButton.triggerClick();
    wirebank::test::runMessageLoopFor (20);
    ASSERT_EQ (shown, juce::StringArray { "Delete Preset" });
    // 0 is the cancelling answer and leaves the file; 1, given after the second click, deletes it.
    pendingAnswer (0);
    EXPECT_TRUE (folder().getChildFile ("Keep Me.xml").existsAsFile());

    editor.deleteButton.triggerClick();
    wirebank::test::runMessageLoopFor (20);
    pendingAnswer (1);
    EXPECT_FALSE (folder().getChildFile ("Keep Me.xml").exists());
    EXPECT_TRUE (processor.presetManager.userPresets.empty());
    // The deleted preset's name stays current, as deleting selects no other preset.
    EXPECT_EQ (processor.presetManager.currentPresetName, "Keep Me");
}

TEST_F (OV1Editor, AnAnswerAfterTheEditorClosedDoesNothing)
{
    OV1AudioProcessor processor;
    // Declared outside the inner scope so that the callback outlives the editor that made it.
    std::function<void (int)> answer;
    {
        OV1AudioProcessorEditor editor (processor);
        editor.presetDialogs.showMessageBox = [&answer] (const juce::MessageBoxOptions&, std::function<void (int)> onResult) { answer = std::move (onResult); };
        editor.presetDialogs.saveTypedName ("Stays");
        editor.deleteButton.triggerClick();
        wirebank::test::runMessageLoopFor (20);
    }
    // Proves that the question was really asked; otherwise the file would survive simply because
    // nothing had happened.
    ASSERT_TRUE (answer != nullptr);
    // The editor and its dialogs are gone by now. The callback must notice this before touching
    // them, even though 1 would normally confirm the deletion.
    answer (1);
    EXPECT_TRUE (folder().getChildFile ("Stays.xml").existsAsFile());
}

TEST_F (OV1Editor, FolderButtonCreatesAndRevealsTheFolder)
{
    OV1AudioProcessor processor;
    OV1AudioProcessorEditor editor (processor);
    watch (editor.presetDialogs);
    // Building the processor and the editor must not create the folder, so the click below is what
    // makes it.
    ASSERT_FALSE (folder().exists());
    editor.folderButton.triggerClick();
    wirebank::test::runMessageLoopFor (20);
    EXPECT_TRUE (folder().isDirectory());
    // The path is recorded in place of opening a file manager, so the test needs no desktop.
    EXPECT_EQ (revealed, juce::StringArray { folder().getFullPathName() });
}

TEST_F (OV1Editor, PadFieldFollowsTheEngineWhileAudioRenders)
{
    OV1AudioProcessor processor;
    processor.prepareToPlay (44100.0, 512);
    OV1AudioProcessorEditor editor (processor);
    set (processor, "character", 5.0f);
    set (processor, "brightness", 1.0f);

    {
        // Audio is processed alongside the drawing for as long as this object lives. The inner
        // scope ends it before the results are checked.
        AudioThreadStandIn audio (processor, 10, 48);
        for (int tick = 0; tick < 40; ++tick)
        {
            editor.visualizer.tick();
            // Taking a snapshot forces a real paint on every tick, so drawing reads the synth
            // while it is rendering.
            const auto image = editor.visualizer.createComponentSnapshot (editor.visualizer.getLocalBounds(), true, 1.0f);
            ASSERT_EQ (image.getWidth(), 1060);
            wirebank::test::runMessageLoopFor (5);
        }
    }

    EXPECT_GT (editor.visualizer.countSoundingVoices(), 0);
    EXPECT_GT (editor.visualizer.outputGlow, 0.0f);
    EXPECT_GT (editor.visualizer.meterLeft, 0.0f);
    // "Air" at full brightness: each channel 2/7 of the way to white.
    EXPECT_EQ (editor.visualizer.characterColour (1.0f), juce::Colour (0xffca9eff));
    EXPECT_EQ (PadVisualizer::characterName (5), "Air");
    // An index past the last character gives an empty name, not the nearest one.
    EXPECT_EQ (PadVisualizer::characterName (9), "");
    saveScreenshot (editor.visualizer, "OV-1-pad-field.png");
}

TEST_F (OV1Editor, PadFieldFadesInSilence)
{
    OV1AudioProcessor processor;
    // A fixed seed gives the motes the same course on every run.
    juce::Random fixed (42);
    // The processor is never prepared and gets no notes, so the visualizer sees only silence.
    PadVisualizer visualizer (processor.synth, fixed);
    visualizer.outputGlow = 1.0f;
    visualizer.meterLeft = 1.0f;
    for (int tick = 0; tick < 10; ++tick)
        visualizer.tick();
    // Each silent tick keeps 85 percent of the value: ten ticks leave 0.85^10, about 0.197.
    EXPECT_NEAR (visualizer.outputGlow, std::pow (0.85f, 10.0f), 1.0e-5f);
    EXPECT_NEAR (visualizer.meterLeft, std::pow (0.85f, 10.0f), 1.0e-5f);
    EXPECT_EQ (visualizer.countSoundingVoices(), 0);
    for (const auto& mote : visualizer.motes)
    {
        // The lower bound is included and the upper is not, as with a random float from 0 up to
        // but excluding 1, scaled by 0.7 and raised by 0.1.
        EXPECT_GE (mote.size, 0.1f);
        EXPECT_LT (mote.size, 0.8f);
    }
}
