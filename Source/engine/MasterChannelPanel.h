#pragma once

#include "engine/Mixer.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class PluginModule;
class SynthEditor;
class Track;
class VolumeAdjustable;

/** One channel strip of the mixer view: shows and edits one Mixer::Channel and
    may be bound to the routing module that feeds the channel, to an
    arrangement track and to the patch editor.

    This form holds the id, the channel, the bindings, the fader and the name;
    the pan knob, meters, buttons, sends and insert slots come with the full
    strip. Message thread only, except processMasterFX, which the audio or
    export thread calls for master and bus strips. */
class MasterChannelPanel : public juce::Component,
                           public juce::ChangeListener,
                           public juce::ChangeBroadcaster,
                           public juce::Slider::Listener,
                           public juce::Label::Listener
{
public:
    static constexpr int numInsertSlots = 4;

    MasterChannelPanel();
    ~MasterChannelPanel() override;

    /** Binds a track (null forgets it). The strip takes the track's name. */
    void setTrack (Track* newTrack);
    Track* getTrack() const noexcept { return track; }

    /** Binds the routing module that feeds the channel; the fader then sets its
        volume. The strip listens to the module, so the module must outlive the
        strip or be unbound first (graph edits remove the strip with the module). Null unbinds. */
    void setModule (VolumeAdjustable* newModule);
    VolumeAdjustable* getModule() const noexcept { return module; }

    /** Stores the volume and moves the fader with asynchronous notification;
        the fader's change then applies it to the channel and the module. */
    void setVolume (float newVolume);
    double getVolume() const noexcept { return volume; }

    /** The strip name, shown in its label (without notification). */
    void setStripName (const juce::String& newName);

    /** Runs the strip's insert chain over buffer (master and bus strips).
        Audio or export thread. Without inserts the buffer stays as it is. */
    void processMasterFX (juce::AudioBuffer<float>& buffer, int position, bool playing, bool recording);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void sliderValueChanged (juce::Slider* slider) override;
    void labelTextChanged (juce::Label* label) override;

    double volume = 1.0;  // the fader value last applied
    double pan = 0.0;
    float meterTargetLeft = 0.0f, meterTargetRight = 0.0f;  // set by the main window's timer

    int id = 0;  // strip id; -1 for the master strip
    Mixer::Channel* channel = nullptr;   // owned by the Mixer
    SynthEditor* editor = nullptr;       // not owned
    PluginModule* insertSlots[numInsertSlots] {};  // the strip's effect inserts

    juce::Slider channelVolume;
    juce::Label nameLabel;

private:
    Track* track = nullptr;               // not owned
    VolumeAdjustable* module = nullptr;   // not owned

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MasterChannelPanel)
};
