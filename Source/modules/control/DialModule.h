#pragma once

#include "graph/Module.h"
#include "project/ValueCallback.h"

#include <atomic>
#include <memory>

/** What the knob and the slider share: one hand-set float on a dial, written
    to the value output "V", with range, step and controller scaling as
    properties. Message thread; the audio thread only reads the output. */
class DialModule : public Module,
                   public juce::Slider::Listener
{
public:
    DialModule (const juce::String& dialName, juce::Slider::SliderStyle style, int width, int height, int dialWidth, int dialHeight);
    ~DialModule() override;

    /** With isController set, v is first mapped from 0...127 onto
        minimum...maximum; then stored and written to the output unclamped.
        The dial and the value label follow asynchronously on the message
        thread. Leaves valueValue alone and sends no event. */
    void setValue (float v);

    /** Shows the value setValue() stored last on the dial and the label. Message thread. */
    void showPostedValue();

    /** Store the member and its property value and update the dial's range;
        value and output stay. */
    void setMinimum (float newMinimum);
    void setMaximum (float newMaximum);
    void setStepSize (float newStepSize);

    /** Store the member and its property value. */
    void setController (bool shouldFollowController);
    void setControllerNumber (int number);

    /** The dial moved: takes its value, shows it in the "Value" property and
        writes the output; then dialMoved(). */
    void sliderValueChanged (juce::Slider* slider) override;

    /** Ignores every event. */
    void eventReceived (Event* event) override;
    juce::String getCategory() override;
    Layer getLayer() override;
    void paint (juce::Graphics& g) override;
    void createProperties() override;

    /** The value as the module paints it: general notation, six significant digits. */
    static juce::String valueText (double v);

    std::atomic<float> value { 0.0f };
    float minimum = 0.0f;
    float maximum = 127.0f;
    float stepSize = 1.0f;
    std::atomic<bool> isController { false };
    int controllerNumber = 1;

    juce::Slider dial;
    juce::Label valueLabel;
    juce::Value valueValue, minimumValue, maximumValue, stepSizeValue, isControllerValue, controllerNumberValue;

protected:
    /** Appends the six dial properties to the module's property list. */
    void appendDialProperties();

    /** After the user moved the dial; the slider sends its event here. */
    virtual void dialMoved() {}

    /** The "Controller number" listener: the knob writes the number back, the slider does not. */
    virtual void controllerNumberTyped (int number) = 0;

    void updateDialRange();

private:
    std::atomic<float> valueToShow { 0.0f };      // the last value setValue() posted for the dial
    std::atomic<bool> dialUpdatePosted { false };  // waits in the shared list of dials to show

    std::unique_ptr<ValueCallback> valueListener, minValueListener, maxValueListener, stepsizeValueListener,
                                   isControllerValueListener, controllerValueListener;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DialModule)
};
