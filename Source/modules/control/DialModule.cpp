#include "modules/control/DialModule.h"

#include "modules/control/ControlPins.h"
#include "modules/sound/PrefabSetup.h"
#include "NumberText.h"

#include <algorithm>
#include <vector>

namespace
{
    /** The dials whose shown value is behind, brought up to date together by
        one posted message however many dials and values came in between. */
    class PendingDialUpdates : private juce::AsyncUpdater
    {
    public:
        void add (DialModule& dial)
        {
            {
                const juce::ScopedLock lock (listLock);
                waiting.push_back (&dial);
            }

            triggerAsyncUpdate();
        }

        void remove (DialModule& dial)
        {
            const juce::ScopedLock lock (listLock);
            waiting.erase (std::remove (waiting.begin(), waiting.end(), &dial), waiting.end());
            showing.erase (std::remove (showing.begin(), showing.end(), &dial), showing.end());
        }

    private:
        void handleAsyncUpdate() override
        {
            {
                const juce::ScopedLock lock (listLock);
                showing.swap (waiting);
            }

            // By index: a dial destroyed while another is shown leaves the list.
            for (size_t i = 0; i < showing.size(); ++i)
                showing[i]->showPostedValue();

            const juce::ScopedLock lock (listLock);
            showing.clear();
        }

        juce::CriticalSection listLock;
        std::vector<DialModule*> waiting, showing;   // both keep their capacity between sweeps
    };

    PendingDialUpdates& pendingDialUpdates()
    {
        static PendingDialUpdates pending;
        return pending;
    }
}

DialModule::DialModule (const juce::String& dialName, juce::Slider::SliderStyle style, int width, int height, int dialWidth, int dialHeight)
    : dial (dialName)
{
    PrefabSetup::apply (*this, sampleRate, bufferSize, width, height);

    nameLabel->setJustificationType (juce::Justification::left);
    nameLabel->setTopLeftPosition (30, 2);
    nameLabel->setFont (juce::Font (9.0f));

    valueLabel.setJustificationType (juce::Justification::left);
    valueLabel.setTopLeftPosition (2, 70);

    dial.setSize (dialWidth, dialHeight);
    dial.setRange (minimum, maximum, stepSize);
    dial.setSliderStyle (style);
    dial.setTextBoxStyle (juce::Slider::NoTextBox, false, 80, 20);
    dial.setColour (juce::Slider::rotarySliderOutlineColourId, juce::Colours::darkgrey);
    dial.setColour (juce::Slider::thumbColourId, juce::Colours::orange);
    dial.addListener (this);
    dial.setCentrePosition (getLocalBounds().getCentre());

    addAndMakeVisible (dial);
    addAndMakeVisible (valueLabel);
    valueLabel.toFront (false);

    createProperties();
    stepSizeValue = stepSize;
    minimumValue = minimum;
    maximumValue = maximum;
    dial.setEnabled (false);
}

DialModule::~DialModule()
{
    if (dialUpdatePosted.load())
        pendingDialUpdates().remove (*this);

    dial.removeListener (this);
    valueListener.reset();
    minValueListener.reset();
    maxValueListener.reset();
    stepsizeValueListener.reset();
    isControllerValueListener.reset();
    controllerValueListener.reset();
}

juce::String DialModule::valueText (double v)
{
    return juce::String (v);
}

void DialModule::createProperties()
{
    if (valueListener != nullptr)
        return;

    const auto number = [] (juce::Value& v) { return static_cast<float> (NumberText::toDouble (v.toString())); };

    valueListener = std::make_unique<ValueCallback> (valueValue, [this, number] (juce::Value& v) { setValue (number (v)); });
    minValueListener = std::make_unique<ValueCallback> (minimumValue, [this, number] (juce::Value& v) { setMinimum (number (v)); });
    maxValueListener = std::make_unique<ValueCallback> (maximumValue, [this, number] (juce::Value& v) { setMaximum (number (v)); });
    stepsizeValueListener = std::make_unique<ValueCallback> (stepSizeValue, [this, number] (juce::Value& v) { setStepSize (number (v)); });
    isControllerValueListener = std::make_unique<ValueCallback> (isControllerValue, [this] (juce::Value& v)
    {
        // "true" as stored by a boolean property counts as on; other text by its number.
        const auto text = v.toString().trim();
        setController (text.equalsIgnoreCase ("true") || text.getIntValue() > 0);
    });
    controllerValueListener = std::make_unique<ValueCallback> (controllerNumberValue, [this] (juce::Value& v)
    {
        controllerNumberTyped (v.toString().getIntValue());
    });
}

void DialModule::appendDialProperties()
{
    properties.add (new juce::SliderPropertyComponent (valueValue, "Value", -65535.0, 65535.0, 0.01));
    properties.add (new juce::SliderPropertyComponent (minimumValue, "Minimum", -10000.0, 15000.0, 0.01));
    properties.add (new juce::SliderPropertyComponent (maximumValue, "Maximum", -10000.0, 15000.0, 0.01));
    properties.add (new juce::SliderPropertyComponent (stepSizeValue, "Stepsize", 0.001, 10000.0, 0.01));
    properties.add (new juce::BooleanPropertyComponent (isControllerValue, "isController", "Is controller"));
    properties.add (new juce::SliderPropertyComponent (controllerNumberValue, "Controller number", 0.0, 127.0, 1.0));
}

void DialModule::setMinimum (float newMinimum)
{
    minimum = newMinimum;
    minimumValue = static_cast<double> (newMinimum);
    updateDialRange();
}

void DialModule::setMaximum (float newMaximum)
{
    maximum = newMaximum;
    maximumValue = static_cast<double> (newMaximum);
    updateDialRange();
}

void DialModule::setStepSize (float newStepSize)
{
    stepSize = newStepSize;
    stepSizeValue = static_cast<double> (newStepSize);
    updateDialRange();
}

void DialModule::updateDialRange()
{
    // A patch file may bring an empty or reversed range for a moment (the
    // maximum is restored before the minimum); the dial keeps its last valid one.
    if (maximum > minimum)
        dial.setRange (minimum, maximum, juce::jmax (0.0f, stepSize));
}

void DialModule::setController (bool shouldFollowController)
{
    isController = shouldFollowController;
    isControllerValue = shouldFollowController;
}

void DialModule::setControllerNumber (int number)
{
    controllerNumber = number;
    controllerNumberValue = number;
}

void DialModule::setValue (float v)
{
    if (isController)
        v = v * (maximum - minimum) / 127.0f + minimum;

    value.store (v, std::memory_order_release);
    ControlPins::write (ControlPins::at (*this, 0), v);

    // A controller sweep sets the value far more often than the dial can be
    // drawn: the dial waits in one shared list, and one posted message shows
    // the latest value of every waiting dial. Both sides use the default
    // order: a dial seen still waiting clears its flag only after this store,
    // then reads the value, so the plain load may spare the locked exchange.
    valueToShow = v;

    if (! dialUpdatePosted.load() && ! dialUpdatePosted.exchange (true))
        pendingDialUpdates().add (*this);
}

void DialModule::showPostedValue()
{
    dialUpdatePosted = false;
    const float shown = valueToShow.load();
    valueLabel.setText (valueText (shown), juce::dontSendNotification);
    dial.setValue (shown, juce::dontSendNotification);
    repaint();
}

void DialModule::sliderValueChanged (juce::Slider* slider)
{
    const auto t = static_cast<float> (slider->getValue());

    if (slider != &dial)
    {
        setValue (t);
        return;
    }

    value = t;
    valueValue = static_cast<double> (t);
    ControlPins::write (ControlPins::at (*this, 0), t);
    repaint();
    dialMoved();
}

void DialModule::eventReceived (Event* event)
{
    delete event;
}

juce::String DialModule::getCategory()   { return "Controls"; }
Module::Layer DialModule::getLayer()     { return CONTROLS; }

void DialModule::paint (juce::Graphics& g)
{
    if (currentLayer == ALL)
    {
        Module::paint (g);

        // The value output drawn again over the frame, so it stands out on the small form.
        if (auto* output = ControlPins::at (*this, 0))
        {
            g.setColour (output->selected ? juce::Colours::white : juce::Colours::yellow);
            g.drawEllipse (juce::Rectangle<float> ((float) output->x, (float) output->y, 10.0f, 10.0f), 1.0f);
            g.fillEllipse (juce::Rectangle<float> ((float) output->x + 2.0f, (float) output->y + 2.0f, 6.0f, 6.0f));
            g.setFont (juce::Font (8.0f));
            g.drawText (output->name, output->x - 25, output->y, 20, 10, juce::Justification::right, false);

            if (! output->connections.empty() && output->connections.front() != nullptr)
                g.drawText (output->connections.front()->name, 5, 5, 10, 10, juce::Justification::left, false);
        }
    }

    if (selected)
    {
        g.setColour (juce::Colours::orange);
        g.drawRect (getLocalBounds(), 1);
    }

    g.setColour (juce::Colours::white);

    if (currentLayer == ALL)
        g.setFont (juce::Font (8.0f));

    g.drawText (valueText (static_cast<double> (value.load())), 2, getHeight() - 10, 50, 10, juce::Justification::right, true);
}
