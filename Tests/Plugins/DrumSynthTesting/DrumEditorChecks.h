#pragma once

#include "Support/MessageLoop.h"
#include "Support/TestArtifacts.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>

/** Checks shared by the drum synthesizers' editor tests (under Xvfb). */
namespace DrumEditorChecks
{
    /** Where the children stand; the window's size is the editor conformance suite's. */
    struct ExpectedLayout
    {
        juce::Rectangle<int> auditionButton, presetBar, scope, panel1, panel2, panel3;
        int columnWidths[3];
        juce::Rectangle<int> firstCaption, firstKnob;
    };

    template <typename Editor>
    void expectLayout (Editor& editor, const ExpectedLayout& expected)
    {
        EXPECT_EQ (editor.auditionButton.getBounds(), expected.auditionButton);
        EXPECT_EQ (editor.auditionButton.getButtonText(), "AUDITION");
        EXPECT_EQ (editor.presetBar.getBounds(), expected.presetBar);
        EXPECT_EQ (editor.scope.getBounds(), expected.scope);
        EXPECT_EQ (editor.sectionBounds[0], expected.panel1);
        EXPECT_EQ (editor.sectionBounds[1], expected.panel2);
        EXPECT_EQ (editor.sectionBounds[2], expected.panel3);
        EXPECT_EQ (editor.knobs[0]->label.getBounds(), expected.firstCaption);
        EXPECT_EQ (editor.knobs[0]->slider.getBounds(), expected.firstKnob);

        // Within each panel the knobs stand one column width apart.
        for (int panel = 0; panel < 3; ++panel)
        {
            std::vector<int> lefts;
            for (size_t index = 0; index < editor.style.knobs.size(); ++index)
                if (editor.style.knobs[index].panel == panel)
                    lefts.push_back (editor.knobs[index]->slider.getX());
            ASSERT_GE (lefts.size(), 2u);
            EXPECT_EQ (lefts[1] - lefts[0], expected.columnWidths[panel]) << "panel " << panel + 1;
            EXPECT_EQ (editor.knobs[0]->slider.getWidth(), expected.columnWidths[0] - 8);
        }

        // Each knob shows its parameter's caption and value text.
        for (size_t index = 0; index < editor.style.knobs.size(); ++index)
        {
            auto& knob = *editor.knobs[index];
            EXPECT_EQ (knob.label.getText(), editor.style.knobs[index].caption);
            auto* parameter = editor.audioProcessor.apvts.getParameter (editor.style.knobs[index].parameterId);
            EXPECT_EQ (knob.slider.getTextFromValue (knob.slider.getValue()), parameter->getCurrentValueAsText());
            EXPECT_FALSE (knob.slider.isDoubleClickReturnEnabled());
        }
    }

    /** Saves a snapshot into the test artefacts and checks it is not blank. */
    inline void saveScreenshot (juce::Component& component, const juce::String& fileName)
    {
        const auto image = component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
        ASSERT_TRUE (getTestArtifactsFolder().createDirectory().wasOk());
        const auto file = getTestArtifactsFolder().getChildFile (fileName);
        file.deleteFile();
        {
            juce::FileOutputStream out (file);
            ASSERT_TRUE (out.openedOk());
            ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
        }
        std::set<juce::uint32> colours;
        for (int y = 0; y < image.getHeight(); y += 3)
            for (int x = 0; x < image.getWidth(); x += 3)
                colours.insert (image.getPixelAt (x, y).getARGB());
        EXPECT_GT (colours.size(), 200u);
    }

    /** Three clicks on "AUDITION" before a block give one hit and one flash;
        later hits while closed flash once on reopening. */
    template <typename Editor, typename Processor>
    void expectAuditionFlashesOnce (Processor& processor)
    {
        processor.prepareToPlay (44100.0, 256);
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        {
            Editor editor (processor);
            editor.timerCallback();
            EXPECT_FALSE (editor.scope.flashActive);   // nothing played yet

            for (int click = 0; click < 3; ++click)
                editor.auditionButton.triggerClick();
            wirebank::test::runMessageLoopFor (50);
            processor.processBlock (buffer, midi);
            EXPECT_EQ (processor.triggerCount.load(), 1);
            EXPECT_GT (buffer.getMagnitude (0, 0, 256), 0.0f);

            editor.timerCallback();
            EXPECT_TRUE (editor.scope.flashActive);
            EXPECT_FLOAT_EQ (editor.scope.flashVelocity, 1.0f);
            editor.scope.flashActive = false;
            editor.timerCallback();
            EXPECT_FALSE (editor.scope.flashActive);   // the same hit flashes once
        }

        juce::MidiBuffer notes;
        notes.addEvent (juce::MidiMessage::noteOn (1, 38, (juce::uint8) 1), 3);
        notes.addEvent (juce::MidiMessage::noteOn (1, 38, (juce::uint8) 127), 9);
        processor.processBlock (buffer, notes);

        Editor reopened (processor);
        reopened.timerCallback();
        EXPECT_TRUE (reopened.scope.flashActive);
        EXPECT_FLOAT_EQ (reopened.scope.flashVelocity, 1.0f);
        EXPECT_EQ (processor.lastSeenTriggerCount, 3);
    }

    /** A parameter change refreshes the display's snapshot at the next tick;
        closing the editor empties the preset manager's callbacks; a restore on
        another thread reaches the preset row on the message thread. */
    template <typename Editor, typename Processor>
    void expectParameterFeedAndCallbacks (Processor& processor, const char* parameterId, float plainValue)
    {
        {
            Editor editor (processor);
            editor.timerCallback();
            editor.scope.timerCallback();
            EXPECT_FALSE (editor.scope.needsRebuild);

            auto* parameter = processor.apvts.getParameter (parameterId);
            std::thread automation ([parameter, plainValue]
            {
                parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
            });
            automation.join();
            EXPECT_FALSE (editor.scope.needsRebuild);   // not at once
            editor.timerCallback();
            EXPECT_TRUE (editor.scope.needsRebuild);
            editor.scope.timerCallback();
            EXPECT_FALSE (editor.scope.needsRebuild);

            EXPECT_TRUE (processor.presetManager.onCurrentPresetChanged != nullptr);
            EXPECT_TRUE (processor.presetManager.onPresetListChanged != nullptr);

            // A host restores a state on its own thread: the row follows on the message thread.
            const auto& factory = processor.presetManager.factoryPresets;
            auto other = std::make_unique<Processor>();
            other->presetManager.loadPreset (factory[1].name);
            juce::MemoryBlock state;
            other->getStateInformation (state);
            std::thread host ([&processor, &state] { processor.setStateInformation (state.getData(), (int) state.getSize()); });
            host.join();
            wirebank::test::runMessageLoopFor (100);
            EXPECT_EQ (editor.presetBar.presetCombo.getText(), factory[1].name);
        }
        EXPECT_TRUE (processor.presetManager.onCurrentPresetChanged == nullptr);
        EXPECT_TRUE (processor.presetManager.onPresetListChanged == nullptr);

        // With the editor gone, loads and restores call nothing.
        processor.presetManager.loadPreset ("Init");
        wirebank::test::runMessageLoopFor (50);
    }
}
