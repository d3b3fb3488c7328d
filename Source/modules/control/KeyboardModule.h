#pragma once

#include "graph/Module.h"
#include "project/ValueCallback.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <memory>

/** An on-screen piano keyboard on the patch and the control surface; the
    keys played become gates. Its size is its component size, which the patch
    file keeps; unlocked, a corner resizes it. Message thread; the audio
    thread only reads the gate value. */
class KeyboardModule : public Module,
                       private juce::MidiKeyboardState::Listener
{
public:
    KeyboardModule();
    ~KeyboardModule() override;

    /** Gate value = velocity, note number = note; sends "gate on" to every
        pin linked to the event output. */
    void gateOn (int velocity, int noteNumber);

    /** Gate value = 0, note number = note; sends "gate off". */
    void gateOff (int noteNumber);

    /** Stores the channel and its property value; values below 2 become 1.
        The channel is shown only; the gates do not carry it. */
    void setChannel (int newChannel);
    int getChannel() const noexcept { return channel; }

    /** Takes the event over and, doing nothing with it, deletes it. */
    void eventReceived (Event* event) override;

    void configurePins() override;
    juce::String getCategory() override;
    Layer getLayer() override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Only "channel" (1...16). */
    juce::Array<juce::PropertyComponent*>* getProperties() override;
    void createProperties() override;

    /** Locked, the keys take the mouse and the resize corner hides;
        unlocked, every click but those on the corner goes through to the
        patch editor. */
    void setLocked (bool isLocked) override;

    /** The keys take no clicks until the next lock. */
    void setCurrentLayer (Layer layer) override;

    juce::MidiKeyboardState keyboardState;
    juce::Value channelValue;

    juce::MidiKeyboardComponent& getKeyboard() noexcept                 { return *keyboard; }
    juce::ResizableCornerComponent& getResizeCorner() noexcept          { return *resizeCorner; }

private:
    /** A key's velocity (0...1) becomes 0...127, truncated; the channel is ignored. */
    void handleNoteOn (juce::MidiKeyboardState*, int midiChannel, int note, float velocity) override;
    void handleNoteOff (juce::MidiKeyboardState*, int midiChannel, int note, float velocity) override;

    int channel = 1;
    std::unique_ptr<juce::MidiKeyboardComponent> keyboard;
    std::unique_ptr<juce::ResizableCornerComponent> resizeCorner;
    std::unique_ptr<ValueCallback> channelListener;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KeyboardModule)
};
