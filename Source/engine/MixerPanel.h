#pragma once

#include "engine/Mixer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

class AudioIn;
class AudioOut;
class AuxOut;
class BusOut;
class MasterChannelPanel;
class SynthEditor;
class VolumeAdjustable;

/** The mixer view: a row of channel strips grouped by channel type, the master
    strip at the right end. It holds the strips, their Mixer channels and the
    four lists of the patch's routing modules together.

    Message thread. The audio callback and the export read the strips, the
    module lists and the Mixer's channels; every change to them is made under
    the engine lock (the patch editor and the graph edits take it). */
class MixerPanel : public juce::Component,
                   public juce::ChangeListener
{
public:
    static constexpr int stripWidth = 110;
    static constexpr int stripHeight = 446;
    static constexpr int bandHeight = 15;
    static constexpr int panelHeight = bandHeight + stripHeight;

    MixerPanel();
    ~MixerPanel() override;

    /** The strips with the master strip appended last (a copy). */
    std::vector<MasterChannelPanel*> getChannels() const;

    /** Makes a strip with the id 1 + the largest present id and its Mixer
        channel of that type; returns the id. */
    int addChannel (const juce::String& name, Mixer::Channel::Type type);

    /** Deletes the strips with that id and their channels, then lays the strips
        out again (also when no strip has the id). */
    void removeChannel (int id);

    /** Binds module to the first strip with that id; an unknown id does nothing. */
    void setModule (int id, VolumeAdjustable* module);

    /** Sorts the strips by channel type (stable) and places them. */
    void repositionAllChannels();

    /** Whether aux output index has exactly one cable on its first pin, from a
        pin that owns an audio buffer. False for an index outside the list. */
    bool auxChannelIsValid (int index, int unused = 0) const;

    /** For every strip with a channel: meter targets := fader value x the
        channel's peaks (written by the audio callback), so the meters show
        the post-fader peak. Called by the main window's timer. */
    void updateMeterTargets();

    /** Hands each "BusFXChain" element to the strip of the BusOut whose
        module index it names; others, negative indices and buses without a
        strip are skipped. */
    void applyBusFXChains (const juce::ValueTree& tree);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override {}

    MasterChannelPanel* getMasterStrip() const noexcept { return masterStrip; }
    int getContentWidth() const noexcept { return contentWidth; }

    /** Group label and colour of a strip's channel type (none counts as outputs). */
    static juce::String groupLabelFor (const MasterChannelPanel& strip);
    static juce::Colour groupColourFor (const MasterChannelPanel& strip);

    std::vector<MasterChannelPanel*> strips;  // owned, display order, master not included
    std::vector<AudioOut*> audioOutputs;      // not owned; filled by the patch editor and graph edits
    std::vector<AudioIn*> audioInputs;
    std::vector<AuxOut*> auxOutputs;
    std::vector<BusOut*> busOutputs;
    SynthEditor* editor = nullptr;            // not owned

private:
    void deleteStrip (MasterChannelPanel* strip);

    MasterChannelPanel* masterStrip = nullptr;  // owned
    int contentWidth = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MixerPanel)
};
