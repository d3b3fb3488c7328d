#pragma once

#include "graph/Module.h"
#include "project/ValueCallback.h"

#include <atomic>
#include <memory>
#include <vector>

/** One of up to 16 choices on the control surface, each button with a label
    and a value. Labels and values are edited and stored as comma-separated
    text. Message thread, except process() on the audio thread, which only
    reads the output value that every change on the message thread publishes,
    so it never sees the lists in the middle of a rebuild. */
class RadioGroupModule : public Module,
                         private juce::Button::Listener
{
public:
    static constexpr int maxButtons = 16;

    explicit RadioGroupModule (int bufferSizeToUse);
    ~RadioGroupModule() override;

    /** n limited to 1...16; a selection not below n becomes 0; rebuilds the
        buttons and updates the property values. */
    void setNumButtons (int n);

    /** Splits at "," (no quoting) and trims each part. With at least one part
        the labels become the first 16 parts and the number of buttons their
        count (a selection not below it becomes 0); with none nothing changes. */
    void setLabelsCsv (const juce::String& csv);

    /** Splits at "," and trims; button i's value is part i read as a number,
        or i when there are fewer parts. */
    void setValuesCsv (const juce::String& csv);

    /** Selects the button buttonIndex (limited to the buttons there are). */
    void setSelection (int buttonIndex);

    /** The labels joined by ","; the values with four decimals joined by ",". */
    juce::String labelsCsv() const;
    juce::String valuesCsv() const;

    int getNumButtons() const noexcept                     { return numButtons; }
    int getSelection() const noexcept                      { return selection; }
    const std::vector<juce::String>& getLabels() const     { return labels; }
    const std::vector<float>& getValues() const            { return values; }

    /** Writes the published value of the chosen button. Audio thread. */
    void process() override;
    float getOutputValue() const noexcept { return outputValue.load(); }

    void configurePins() override;
    juce::String getCategory() override;
    Layer getLayer() override;

    /** On the control surface the module is 120 wide and 30 per button
        (+ 12) high, shows its buttons and takes clicks for them only; on
        every other layer it is 90 x 40, hides them and takes no clicks. */
    void setCurrentLayer (Layer layer) override;

    /** The common properties, then "Buttons", "Labels (csv)" and "Values (csv)",
        refreshed from the current state first. */
    juce::Array<juce::PropertyComponent*>* getProperties() override;
    void createProperties() override;

    juce::Value countValue, labelsValue, valuesValue;
    juce::OwnedArray<juce::TextButton> buttons;

private:
    void buttonClicked (juce::Button* button) override;
    void rebuildButtons();
    void publishOutput();

    int numButtons = 3;
    int selection = 0;
    std::vector<juce::String> labels;
    std::vector<float> values;
    std::atomic<float> outputValue { 0.0f };
    std::unique_ptr<ValueCallback> countListener, labelsListener, valuesListener;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RadioGroupModule)
};
