#pragma once

#include "graph/Module.h"

/** A hand-set value on a rotary dial, on the patch and on the control
    surface; it can follow a MIDI controller, whose 0...127 it then maps onto
    the knob's range. Setters run on the message thread, except setValue,
    which the MIDI input may call from any thread: the dial follows it
    asynchronously on the message thread. */
class Knob : public Module
{
public:
    Knob();
    ~Knob() override;

    /** Stores the bound and its property value and updates the dial's range. */
    void setMinimum (float newMinimum);
    void setMaximum (float newMaximum);

    /** Stores the step and its property value and updates the dial's range. */
    void setStepSize (float newStepSize);

    /** With isController set, v is first mapped from 0...127 onto
        minimum...maximum; then stored, written to the output and shown on the
        dial (asynchronously, on the message thread). */
    void setValue (float v);

    /** A live controller message: a knob in learn mode becomes a controller
        knob of that number first; then a matching number sets the value.
        Message thread. */
    void liveController (int controller, float v);

    /** Stores the flag and its property value. */
    void setController (bool shouldFollowController);

    /** Stores the controller number and its property value. */
    void setControllerNumber (int number);

    void configurePins() override;
    juce::String getCategory() override;
    Layer getLayer() override;

    /** The dial takes the mouse only while the patch is locked. */
    void setLocked (bool isLocked) override;

    /** Compact (90 x 30) on the wiring layer, large (90 x 90) elsewhere; takes
        no clicks until the next lock. */
    void setCurrentLayer (Layer layer) override;

    std::atomic<float> value { 0.0f };
    float minimum = 0.0f;
    float maximum = 127.0f;
    float stepSize = 1.0f;
    std::atomic<bool> isController { false };
    int controllerNumber = 1;
    bool learning = false;  // set from the patch editor's context menu; message thread

    juce::Slider dial;
    juce::Value valueValue, minimumValue, maximumValue, stepSizeValue, isControllerValue, controllerNumberValue;

private:
    void updateDialRange();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Knob)
};
