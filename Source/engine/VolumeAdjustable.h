#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <memory>

/** The volume that a routing or track-bridge module shows to its mixer strip.
    The strip listens to the broadcaster and follows volume changes.

    setVolume runs on the message thread; the audio thread may read the volume
    (it is atomic). */
class VolumeAdjustable : public juce::ChangeBroadcaster
{
public:
    /** The volume of a new module, and of one whose saved state has none. */
    static constexpr float defaultVolume = 1.0f;

    VolumeAdjustable() = default;
    virtual ~VolumeAdjustable() = default;

    /** Stores the volume and tells the listeners (asynchronously). */
    virtual void setVolume (float newVolume);
    virtual float getVolume();

    /** The name the user gave the strip while no track is bound; saved as
        "channelName" when not empty. Message thread only. */
    juce::String channelName;

    /** A "Volume" property of a module: the value, the listener that calls
        setVolume when the value changes, and the slider component made for the
        property panel. Message thread only. */
    class VolumeProperty : private juce::Value::Listener
    {
    public:
        explicit VolumeProperty (VolumeAdjustable& owner);
        ~VolumeProperty() override;

        /** A new "Volume" slider (0..1, step 0.01) bound to the value; the
            property panel that receives it owns it. */
        juce::PropertyComponent* makeSlider();

        /** What a module's setVolume does: the value follows (so an open
            property panel shows it), then the volume is stored and the
            listeners are told. */
        void setVolume (float newVolume);

        juce::Value value;
        juce::PropertyComponent* slider = nullptr;  // the last one made; not owned

    private:
        void valueChanged (juce::Value& changed) override;

        VolumeAdjustable& module;

        JUCE_DECLARE_NON_COPYABLE (VolumeProperty)
    };

protected:
    std::atomic<float> volume { defaultVolume };

private:
    JUCE_DECLARE_NON_COPYABLE (VolumeAdjustable)
};
