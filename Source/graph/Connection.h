#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class Module;
class Pin;

/** One cable on the patch canvas: which pin of which module is joined to
    which pin of another, and the cable's outline for drawing and hit testing.
    Owned by the connections list of the container whose children it joins;
    it owns neither modules nor pins. Destroying it removes the link between
    its two pins, so both pins must still exist then. Message thread only. */
class Connection : public juce::Component
{
public:
    Connection (Module* source, Pin* sourcePinToUse, Module* target, Pin* targetPinToUse);
    ~Connection() override;

    /** Fills the outline with the colour currently set on g. */
    void paint (juce::Graphics& g) override;

    /** Rebuilds the outline from startPoint and endPoint: two cubic curves that
        leave and enter horizontally, stroked 3 pixels wide. */
    void resized() override;

    /** True when p (canvas coordinates) lies on the drawn stroke. */
    bool isHitAt (juce::Point<int> p) const;

    /** True when the cable joins these two pins, in either order. */
    bool joins (const Pin* a, const Pin* b) const noexcept;

    Module* sourceModule = nullptr;
    Pin* sourcePin = nullptr;  // the pin the cable was started from; not necessarily the output
    Module* targetModule = nullptr;
    Pin* targetPin = nullptr;
    bool selected = false;
    juce::Path path;
    juce::Point<int> startPoint;  // canvas coordinates
    juce::Point<int> endPoint;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Connection)
};
