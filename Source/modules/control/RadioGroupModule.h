#pragma once

#include "graph/Module.h"

#include <vector>

/** One of up to 16 choices on the control surface, each button with a label
    and a value. Labels and values are edited and stored as comma-separated
    text. Message thread. */
class RadioGroupModule : public Module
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

    void configurePins() override;
    juce::String getCategory() override;
    Layer getLayer() override;

    /** The buttons show on the control surface only. */
    void setCurrentLayer (Layer layer) override;

    juce::Value countValue, labelsValue, valuesValue;
    juce::OwnedArray<juce::TextButton> buttons;

private:
    void rebuildButtons();
    void updatePropertyValues();

    int numButtons = 3;
    int selection = 0;
    std::vector<juce::String> labels;
    std::vector<float> values;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RadioGroupModule)
};
