#include "modules/control/RadioGroupModule.h"

#include "modules/control/ControlPins.h"
#include "modules/sound/PrefabSetup.h"

namespace
{
    constexpr int radioGroupId = 0x5247;

    juce::StringArray splitCsv (const juce::String& csv)
    {
        auto parts = juce::StringArray::fromTokens (csv, ",", "");
        parts.trim();
        return parts;
    }
}

RadioGroupModule::RadioGroupModule (int bufferSizeToUse)
{
    PrefabSetup::apply (*this, sampleRate, bufferSizeToUse, 90, 40, "Radio group");
    rebuildButtons();
    setInterceptsMouseClicks (false, true);
}

RadioGroupModule::~RadioGroupModule() = default;

void RadioGroupModule::setNumButtons (int n)
{
    numButtons = juce::jlimit (1, maxButtons, n);

    if (selection >= numButtons)
        selection = 0;

    rebuildButtons();
}

void RadioGroupModule::setLabelsCsv (const juce::String& csv)
{
    const auto parts = splitCsv (csv);

    if (parts.isEmpty())
        return;

    numButtons = juce::jmin (parts.size(), maxButtons);
    labels.assign (parts.begin(), parts.begin() + numButtons);

    if (selection >= numButtons)
        selection = 0;

    rebuildButtons();
}

void RadioGroupModule::setValuesCsv (const juce::String& csv)
{
    const auto parts = splitCsv (csv);

    for (int i = 0; i < numButtons; ++i)
        values[static_cast<size_t> (i)] = i < parts.size() ? parts[i].getFloatValue() : static_cast<float> (i);

    updatePropertyValues();
}

void RadioGroupModule::setSelection (int buttonIndex)
{
    selection = juce::jlimit (0, numButtons - 1, buttonIndex);

    for (int i = 0; i < buttons.size(); ++i)
        buttons[i]->setToggleState (i == selection, juce::dontSendNotification);

    publishOutput();
}

void RadioGroupModule::buttonClicked (juce::Button* button)
{
    if (const auto clicked = buttons.indexOf (dynamic_cast<juce::TextButton*> (button)); clicked >= 0)
        setSelection (clicked);
    else
        setSelection (selection);
}

void RadioGroupModule::publishOutput()
{
    outputValue = juce::isPositiveAndBelow (selection, (int) values.size()) ? values[(size_t) selection]
                                                                          : static_cast<float> (selection);
}

void RadioGroupModule::process()
{
    ControlPins::write (ControlPins::at (*this, 0), outputValue.load());
}

juce::String RadioGroupModule::labelsCsv() const
{
    juce::StringArray parts;

    for (const auto& label : labels)
        parts.add (label);

    return parts.joinIntoString (",");
}

juce::String RadioGroupModule::valuesCsv() const
{
    juce::StringArray parts;

    for (auto v : values)
        parts.add (juce::String (v, 4));

    return parts.joinIntoString (",");
}

void RadioGroupModule::rebuildButtons()
{
    // New buttons get their position as label and value; kept ones keep theirs.
    for (auto i = labels.size(); i < static_cast<size_t> (numButtons); ++i)
        labels.push_back (juce::String (static_cast<int> (i)));

    for (auto i = values.size(); i < static_cast<size_t> (numButtons); ++i)
        values.push_back (static_cast<float> (i));

    labels.resize (static_cast<size_t> (numButtons));
    values.resize (static_cast<size_t> (numButtons));

    buttons.clear();

    for (int i = 0; i < numButtons; ++i)
    {
        auto* button = buttons.add (new juce::TextButton (labels[static_cast<size_t> (i)]));
        button->setClickingTogglesState (true);
        button->setRadioGroupId (radioGroupId, juce::dontSendNotification);
        button->setToggleState (i == selection, juce::dontSendNotification);
        button->addListener (this);
        button->setBounds (2, 2 + 20 * i, getWidth() - 4, 18);
        addChildComponent (button);
        button->setVisible (currentLayer == CONTROLS);
    }

    updatePropertyValues();
}

void RadioGroupModule::updatePropertyValues()
{
    countValue = numButtons;
    labelsValue = labelsCsv();
    valuesValue = valuesCsv();
    publishOutput();
}

void RadioGroupModule::configurePins()
{
    ControlPins::add (*this, { { Terminal::OUT, Terminal::VALUE, "Val" } });
}

juce::String RadioGroupModule::getCategory()    { return "Controls"; }
Module::Layer RadioGroupModule::getLayer()      { return CONTROLS; }

void RadioGroupModule::setCurrentLayer (Layer layer)
{
    Module::setCurrentLayer (layer);

    for (auto* button : buttons)
        button->setVisible (layer == CONTROLS);
}
