#pragma once

#include "ui/patch/SamplePropertiesPanel.h"
#include "ui/widgets/AudioThumbnailComponent.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_utils/juce_audio_utils.h>

#include <atomic>

class SamplerModule;

/** The editor of one sampler module (owned by it): a keyboard and the enabled
    MIDI inputs select slots (notes 8 and above), the waveform view shows the
    selected slot, and files chosen or dropped load into it. MIDI input arrives
    on the MIDI thread and is handed to the message thread; everything else runs
    on the message thread. */
class SampleEditor : public juce::Component,
                     public juce::FileDragAndDropTarget,
                     private juce::MidiKeyboardState::Listener,
                     private juce::MidiInputCallback,
                     private juce::AsyncUpdater
{
public:
    explicit SampleEditor (SamplerModule* module);
    ~SampleEditor() override;

    /** Loads file into the selected slot and stores its path; returns the loader's
        failure (also shown in the panel). */
    juce::Result loadFile (const juce::File& file);

    /** Selects the slot of note (notes below 8 are ignored) and shows it. */
    void selectNote (int note);

    SamplePropertiesPanel& getPropertiesPanel() noexcept { return propertiesPanel; }
    AudioThumbnailComponent& getWaveformView() noexcept { return waveform; }
    juce::MidiKeyboardState& getKeyboardState() noexcept { return keyboardState; }

    bool isInterestedInFileDrag (const juce::StringArray& files) override { return ! files.isEmpty(); }
    void filesDropped (const juce::StringArray& files, int x, int y) override;
    void resized() override;

private:
    void handleNoteOn (juce::MidiKeyboardState*, int midiChannel, int midiNoteNumber, float velocity) override;
    void handleNoteOff (juce::MidiKeyboardState*, int, int, float) override {}
    void handleIncomingMidiMessage (juce::MidiInput* source, const juce::MidiMessage& message) override;
    void handleAsyncUpdate() override;
    void showSelectedSlot();

    SamplerModule* module;
    juce::MidiKeyboardState keyboardState;
    juce::MidiKeyboardComponent keyboard { keyboardState, juce::MidiKeyboardComponent::horizontalKeyboard };
    AudioThumbnailComponent waveform;
    SamplePropertiesPanel propertiesPanel;
    juce::StringArray registeredInputs;
    std::atomic<int> pendingMidiNote { -1 };
};
