#pragma once

#include "modules/control/DialModule.h"

/** A hand-set value on a rotary dial, on the patch and on the control
    surface; it can follow a MIDI controller, chosen by number or learnt from
    the next controller message, and then maps the controller's 0...127 onto
    its range. Message thread (the MIDI input router calls it from its timer). */
class Knob : public DialModule
{
public:
    Knob();
    ~Knob() override;

    /** One controller message from the MIDI input, whatever its channel: a
        pending "MIDI learn" first binds the knob to this controller (and makes
        it scale), then a matching number sets the value. */
    void handleController (int number, float controllerValue);

    void configurePins() override;

    /** The common properties, then "Value", "Minimum", "Maximum", "Stepsize",
        "isController" and "Controller number". */
    juce::Array<juce::PropertyComponent*>* getProperties() override;

    /** The dial takes the mouse only while the patch is locked. */
    void setLocked (bool isLocked) override;

    /** Compact (90 x 30) on the wiring layer, large (90 x 90) elsewhere; takes
        no clicks until the next lock. */
    void setCurrentLayer (Layer layer) override;

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

    bool midiLearn = false;  // set by the editor's "MIDI learn"; the next controller message binds the knob

private:
    void controllerNumberTyped (int number) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Knob)
};
