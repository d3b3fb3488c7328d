#pragma once

#include "ui/patch/SamplePropertiesPanel.h"
#include "ui/widgets/AudioThumbnailComponent.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_utils/juce_audio_utils.h>

#include <atomic>

class SamplerModule;

/** The editor of one sampler module (owned by it): the waveform of the
    selected slot, its properties panel and a keyboard. Keys, on screen or from
    the enabled MIDI inputs, select slots (notes 8 and above); a file dragged
    from the application's file browser loads into the selected slot.
    MIDI input arrives on the MIDI thread and the selection it asks for is
    carried out on the message thread; everything else runs there. */
class SampleEditor : public juce::Component,
                     public juce::DragAndDropTarget,
                     private juce::MidiKeyboardState::Listener,
                     private juce::MidiInputCallback,
                     private juce::AsyncUpdater
{
public:
    explicit SampleEditor (SamplerModule* module);
    ~SampleEditor() override;

    /** Loads file into the selected slot and stores its path; a file the
        sampler cannot read is reported and leaves the slot as it was. */
    juce::Result loadFile (const juce::File& file);

    /** Selects the slot of note (notes below 8 are ignored) and shows it. */
    void selectNote (int note);

    SamplePropertiesPanel& getPropertiesPanel() noexcept { return propertiesPanel; }
    AudioThumbnailComponent& getWaveformView() noexcept { return waveform; }
    juce::MidiKeyboardState& getKeyboardState() noexcept { return keyboardState; }
    juce::MidiKeyboardComponent& getKeyboard() noexcept { return keyboard; }

    bool isInterestedInDragSource (const SourceDetails&) override { return true; }
    void itemDropped (const SourceDetails& details) override;

    /** What a drop does with its description text: loads the file it names (when
        it names an existing one), then selects the slot again and refreshes the panel. */
    void dropDescription (const juce::String& text);

    /** Live MIDI input: note-ons and note-offs light the keyboard, which selects slots. */
    void handleIncomingMidiMessage (juce::MidiInput* source, const juce::MidiMessage& message) override;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void handleNoteOn (juce::MidiKeyboardState*, int midiChannel, int midiNoteNumber, float velocity) override;
    void handleNoteOff (juce::MidiKeyboardState*, int, int, float) override {}
    void handleAsyncUpdate() override;
    void showSelectedSlot();

    juce::MidiKeyboardState keyboardState;
    juce::MidiKeyboardComponent keyboard { keyboardState, juce::MidiKeyboardComponent::horizontalKeyboard };
    AudioThumbnailComponent waveform;
    SamplePropertiesPanel propertiesPanel;
    SamplerModule* module;
    juce::StringArray registeredInputs;
    std::atomic<int> pendingMidiNote { -1 };
};
