#pragma once

#include "engine/Mixer.h"
#include "engine/StripInsertChain.h"
#include "engine/StripMeter.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

class BusOut;
class PluginModule;
class SynthEditor;
class Track;
class VolumeAdjustable;

/** One channel strip of the mixer view: fader, pan knob, stereo meter with
    peak hold and dB scale, mute and solo, an editable name, four insert slots
    and, with a bound track, up to four send rows. It shows and edits one
    Mixer::Channel and may be bound to the routing module that feeds the
    channel, to an arrangement track and to the patch editor.

    Message thread, except processMasterFX, which the audio or export thread
    calls for master and bus strips under the engine lock. */
class MasterChannelPanel : public juce::Component,
                           public juce::ChangeListener,
                           public juce::ChangeBroadcaster,
                           public juce::Slider::Listener,
                           public juce::Button::Listener,
                           public juce::Label::Listener,
                           public juce::Timer
{
public:
    static constexpr int numInsertSlots = StripInsertChain::numSlots;
    static constexpr int numSendRows = 4;
    static constexpr int meterTop = 72;
    static constexpr int meterHeight = 166;

    MasterChannelPanel();
    ~MasterChannelPanel() override;

    /** Binds a track (null forgets it): the strip takes its name, follows its
        changes through the Mixer and edits its sends. */
    void setTrack (Track* newTrack);
    Track* getTrack() const noexcept { return track; }

    /** Binds the routing module that feeds the channel; the fader then sets its
        volume. Null unbinds. */
    void setModule (VolumeAdjustable* newModule);
    VolumeAdjustable* getModule() const noexcept { return module; }

    /** Stores the volume and moves the fader with asynchronous notification;
        the fader's change then applies it to the channel, module and track. */
    void setVolume (float newVolume);
    double getVolume() const noexcept { return volume; }

    /** The strip name, shown in its label (without notification). */
    void setStripName (const juce::String& newName);

    // Sends ---------------------------------------------------------------------
    void refreshSendsUI();
    /** The BusOut modules among the root's children of the editor, in order. */
    std::vector<BusOut*> collectBusOuts() const;
    void showAddSendMenu();
    /** What a choice of the add-send menu does (1 "New Bus", 100 + p a bus). */
    void addSendMenuChosen (int result, int numBusesWhenOpened);

    // Inserts -------------------------------------------------------------------
    void onFXSlotClicked (int slot);
    void insertFX (int slot, const juce::String& pluginName) { inserts.insertFX (slot, pluginName); }
    void removeFX (int slot) { inserts.removeFX (slot); }
    void rewireChain() { inserts.rewireChain(); }
    void processMasterFX (juce::AudioBuffer<float>& buffer, long long samplePosition, bool playing, bool recording)
    {
        inserts.processMasterFX (buffer, samplePosition, playing, recording);
    }
    juce::ValueTree getFXChainState() const { return inserts.getFXChainState(); }
    void applyFXChainState (const juce::ValueTree& chain) { inserts.applyFXChainState (chain); }
    void reconstructFXChainFromGraph() { inserts.reconstructFXChainFromGraph(); }
    PluginModule* getInsert (int slot) const noexcept { return inserts.getSlot (slot); }
    StripInsertChain& getInsertChain() noexcept { return inserts; }
    /** Shows the edit buttons of the occupied slots and repaints. */
    void slotsChanged();
    /** The slot row under a point, -1 for none. */
    int slotRowAt (juce::Point<int> position) const;

    // Meters --------------------------------------------------------------------
    /** Sets the levels the meters move towards (the main window's timer). */
    void setMeterTargets (float left, float right) noexcept { meterTargetLeft = left; meterTargetRight = right; }
    const StripMeter& getMeter (int side) const noexcept { return side == 0 ? meterLeft : meterRight; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent&) override {}
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void sliderValueChanged (juce::Slider* slider) override;
    void buttonClicked (juce::Button* button) override;
    void labelTextChanged (juce::Label* label) override;
    void timerCallback() override;
    static constexpr int meterTickMs = 16, restingMeterTickMs = 100;

    /** The colour of a channel type's header band. */
    static juce::Colour typeColour (const Mixer::Channel* channel);

    double volume = 1.0;  // the fader value last applied
    double pan = 0.0;
    float meterTargetLeft = 0.0f, meterTargetRight = 0.0f;

    int id = 0;  // strip id; -1 for the master strip
    Mixer::Channel* channel = nullptr;   // owned by the Mixer
    SynthEditor* editor = nullptr;       // not owned

    juce::Slider channelVolume;
    juce::Slider panSlider;
    juce::Label nameLabel;
    juce::ImageButton muteButton, soloButton;
    juce::Label muteLetter, soloLetter;
    std::array<std::unique_ptr<juce::TextButton>, numInsertSlots> slotEditButtons;
    juce::TextButton addSendButton;
    std::array<std::unique_ptr<juce::ComboBox>, numSendRows> sendBusBoxes;
    std::array<std::unique_ptr<juce::Slider>, numSendRows> sendAmountKnobs;
    std::array<std::unique_ptr<juce::TextButton>, numSendRows> sendRemoveButtons;

private:
    void paintMeter (juce::Graphics& g, int x, float level, float peakLevel) const;
    void paintScale (juce::Graphics& g) const;
    void paintInserts (juce::Graphics& g) const;
    void sendBusChanged (int row);
    void sendAmountChanged (int row);
    void removeSend (int row);
    void trackChanged();

    Track* track = nullptr;               // not owned
    VolumeAdjustable* module = nullptr;   // not owned
    StripMeter meterLeft, meterRight;
    StripInsertChain inserts { *this };
    bool listeningToMixer = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MasterChannelPanel)
};
