#pragma once

#include "modules/control/DialModule.h"

/** A vertical fader that sets a value and sends a "controller" event
    whenever the user moves it. Message thread; saves nothing of its own. */
class SliderModule : public DialModule
{
public:
    SliderModule();
    ~SliderModule() override;

    /** The module's name, also in its own "Name" property. */
    void setName (const juce::String& newName) override;

    void configurePins() override;

    /** Its own "Name", then "Value", "Minimum", "Maximum", "Stepsize",
        "isController" and "Controller number". */
    juce::Array<juce::PropertyComponent*>* getProperties() override;
    void createProperties() override;

    void setLocked (bool isLocked) override;

    /** 60 x 220 on every layer; takes no clicks until the next lock. */
    void setCurrentLayer (Layer layer) override;

    juce::Value sliderNameValue;

private:
    void dialMoved() override;
    void controllerNumberTyped (int number) override;

    std::unique_ptr<ValueCallback> nameListener;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SliderModule)
};
