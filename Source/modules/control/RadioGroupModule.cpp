/*
 * Shows a column of buttons of which one is chosen, and puts the number belonging to that button
 * on the output. Labels, values and buttons are parallel lists with numButtons entries;
 * rebuildButtons() brings them to the same length and must run after each change of the count.
 * Changes of selection, values or count end in publishOutput(), which stores the number that
 * process() writes out. The property values mirror this state as text, and their listeners call
 * the setters.
 */
#include "modules/control/RadioGroupModule.h"

#include "modules/control/ControlPins.h"
#include "modules/sound/PrefabSetup.h"
#include "NumberText.h"

#include <cmath>

namespace
{
    // Every "," splits, so n commas give n + 1 fields (empty ones too); an
    // empty text gives none.
    juce::StringArray splitCsv (const juce::String& csv)
    {
        juce::StringArray parts;

        if (csv.isEmpty())
            return parts;

        parts.addTokens (csv, ",", "");
        parts.trim();
        return parts;
    }

    float numberOf (const juce::String& field)
    {
        // A field that parses to NaN or infinity counts as 0, so neither reaches the output.
        const auto value = NumberText::toDouble (field);
        return std::isfinite (value) ? static_cast<float> (value) : 0.0f;
    }
}

RadioGroupModule::RadioGroupModule (int bufferSizeToUse)
{
    PrefabSetup::apply (*this, sampleRate, bufferSizeToUse, 90, 40, "Radio group");
    // Fills the labels and values first, because createProperties() turns them into text.
    rebuildButtons();
    setInterceptsMouseClicks (false, false);
    createProperties();
}

RadioGroupModule::~RadioGroupModule()
{
    countListener.reset();
    labelsListener.reset();
    valuesListener.reset();
    buttons.clear();
}

void RadioGroupModule::createProperties()
{
    if (countListener != nullptr)
        return;

    // Assigned before the listeners exist, so that filling in the current state does not call the
    // setters.
    countValue = numButtons;
    labelsValue = labelsCsv();
    valuesValue = valuesCsv();

    countListener = std::make_unique<ValueCallback> (countValue, [this] (juce::Value& v) { setNumButtons (v.toString().getIntValue()); });
    labelsListener = std::make_unique<ValueCallback> (labelsValue, [this] (juce::Value& v) { setLabelsCsv (v.toString()); });
    valuesListener = std::make_unique<ValueCallback> (valuesValue, [this] (juce::Value& v) { setValuesCsv (v.toString()); });
}

juce::Array<juce::PropertyComponent*>* RadioGroupModule::getProperties()
{
    // The setters do not write every property back, so the texts are refreshed from the stored
    // state before the editors show them.
    countValue = numButtons;
    labelsValue = labelsCsv();
    valuesValue = valuesCsv();

    Module::getProperties();
    properties.add (new juce::SliderPropertyComponent (countValue, "Buttons", 1.0, 16.0, 1.0));
    properties.add (new juce::TextPropertyComponent (labelsValue, "Labels (csv)", 256, false));
    properties.add (new juce::TextPropertyComponent (valuesValue, "Values (csv)", 256, false));
    return &properties;
}

void RadioGroupModule::setNumButtons (int n)
{
    n = juce::jlimit (1, maxButtons, n);

    // Besides saving work, this ends the cycle started by the write to countValue below, whose
    // listener calls this method again with the same number.
    if (n == numButtons)
        return;

    numButtons = n;

    // Must come before rebuildButtons(), which uses selection for the toggle states and the
    // output. Going from 4 buttons to 3 with the last one chosen moves the choice to button 0.
    if (selection >= numButtons)
        selection = 0;

    rebuildButtons();
    countValue = numButtons;
    labelsValue = labelsCsv();
    valuesValue = valuesCsv();
    // The rebuilt buttons are still hidden and have no bounds; applying the current layer again
    // places them and fits the module's height.
    setCurrentLayer (currentLayer);
}

void RadioGroupModule::setLabelsCsv (const juce::String& csv)
{
    const auto parts = splitCsv (csv);

    // An empty text changes nothing, which keeps numButtons at 1 or more here.
    if (parts.isEmpty())
        return;

    // The number of labels sets the number of buttons: "a,b,c" gives three. rebuildButtons() then
    // cuts or extends the values to match.
    numButtons = juce::jmin (parts.size(), maxButtons);
    labels.assign (parts.begin(), parts.begin() + numButtons);

    if (selection >= numButtons)
        selection = 0;

    rebuildButtons();

    for (int i = 0; i < buttons.size(); ++i)
        if (buttons[i]->getButtonText() != labels[(size_t) i])
            buttons[i]->setButtonText (labels[(size_t) i]);

    countValue = numButtons;
    valuesValue = valuesCsv();
    setCurrentLayer (currentLayer);
}

void RadioGroupModule::setValuesCsv (const juce::String& csv)
{
    const auto parts = splitCsv (csv);

    // The count stays as it is: surplus fields are ignored and missing ones take their position,
    // so "10,20" with three buttons gives 10, 20 and 2.
    for (int i = 0; i < numButtons; ++i)
        values[static_cast<size_t> (i)] = i < parts.size() ? numberOf (parts[i]) : static_cast<float> (i);

    publishOutput();
}

void RadioGroupModule::setSelection (int buttonIndex)
{
    selection = juce::jlimit (0, numButtons - 1, buttonIndex);

    // Without notification, because a notified change would come back through buttonClicked() and
    // start this method again.
    for (int i = 0; i < buttons.size(); ++i)
        buttons[i]->setToggleState (i == selection, juce::dontSendNotification);

    publishOutput();
}

void RadioGroupModule::buttonClicked (juce::Button* button)
{
    // The module keeps the choice exclusive: a click on the chosen button
    // leaves it on.
    if (const auto clicked = buttons.indexOf (dynamic_cast<juce::TextButton*> (button)); clicked >= 0)
        setSelection (clicked);
    else
        setSelection (selection);
}

void RadioGroupModule::publishOutput()
{
    // The audio thread gets only this one atomic number and never looks into the lists, which may
    // reallocate while it runs.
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

    // Four decimals each, so 0.5 becomes "0.5000".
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

    // This deletes the old buttons, so a button pointer kept from before is no longer valid.
    buttons.clear();

    for (int i = 0; i < numButtons; ++i)
    {
        const auto& label = labels[static_cast<size_t> (i)];
        auto* button = buttons.add (new juce::TextButton (label));
        button->setButtonText (label);
        // A click first flips the button itself; setSelection() then sets all of them again, which
        // turns a chosen button back on.
        button->setClickingTogglesState (true);
        button->setToggleState (i == selection, juce::dontSendNotification);
        button->addListener (this);
        // Added hidden: setCurrentLayer() shows the buttons on the control surface only.
        addChildComponent (button);
    }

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

    if (layer == CONTROLS)
    {
        // Each button takes a 30 pixel row. Four give a height of 132, with the last button from
        // 98 to 124.
        setSize (120, 30 * numButtons + 12);

        for (int i = 0; i < buttons.size(); ++i)
        {
            buttons[i]->setBounds (6, 30 * i + 8, getWidth() - 12, 26);
            buttons[i]->setVisible (true);
        }

        // Only the buttons take clicks; the space between them lets the mouse through.
        setInterceptsMouseClicks (false, true);
    }
    else
    {
        setSize (90, 40);

        for (auto* button : buttons)
            button->setVisible (false);

        // With its buttons hidden, the small box takes no clicks at all.
        setInterceptsMouseClicks (false, false);
    }
}
