/*
 * Blends the input into a running state once per block and hands out both the blend and the input
 * itself. Text typed into a property component changes a juce::Value, whose listener parses the
 * text and stores the number in an atomic that process() loads. createProperties() ties values to
 * listeners, and getProperties() shows those same values to the user.
 */
#include "modules/sound/FeedbackModule.h"

#include "modules/sound/EffectIcons.h"
#include "modules/sound/EffectPins.h"
#include "modules/sound/SoundIcons.h"
#include "NumberText.h"

#include <cmath>

namespace
{
// A property text as a number; text that is no number counts as 0.
float numberIn (const juce::Value& value)
{
    // Property components deliver text. A NaN or infinity let through here would reach the state
    // in process() and stay there, since each new state is computed from the old one.
    const auto number = NumberText::toFloat (value.toString());
    return std::isfinite (number) ? number : 0.0f;
}
}

/** Keeps its own reference to a property value's source and listens to it. */
struct FeedbackModule::InitialValueListener : public juce::Value::Listener
{
    InitialValueListener (FeedbackModule& owner, juce::Value& watched) : module (owner), value (watched)
    {
        // JUCE registers listeners per Value object, so the member copy is watched: it shares its
        // source with the property and lives as long as this listener.
        value.addListener (this);
    }

    ~InitialValueListener() override { value.removeListener (this); }

    void valueChanged (juce::Value& changed) override
    {
        module.initialValue = numberIn (changed);
    }

    FeedbackModule& module;
    juce::Value value;
};

struct FeedbackModule::DampingListener : public juce::Value::Listener
{
    DampingListener (FeedbackModule& owner, juce::Value& watched) : module (owner), value (watched)
    {
        value.addListener (this);
    }

    ~DampingListener() override { value.removeListener (this); }

    void valueChanged (juce::Value& changed) override
    {
        // Bounded so that both weights in process() stay within 0 and 1: typing 1.5 stores 1,
        // typing -2 stores 0.
        module.damping = juce::jlimit (0.0f, 1.0f, numberIn (changed));
    }

    FeedbackModule& module;
    juce::Value value;
};

//==============================================================================
FeedbackModule::FeedbackModule()
{
    setSize (120, 140);
    setName ("Feedback");
    isPrefab = true;
    isContainer = false;
    state = initialValue;
    setInterceptsMouseClicks (false, true);
    createProperties();
}

FeedbackModule::~FeedbackModule()
{
    initialValueListener.reset();
    dampingListener.reset();
    initialValueProperty.reset();
    dampingProperty.reset();
}

void FeedbackModule::configurePins()
{
    // These pins carry no events, so the module does not listen to them.
    const auto valuePin = [] (const char* name)
    {
        auto* pin = new Pin (Terminal::VALUE);
        pin->name = name;
        return pin;
    };

    // process() finds these pins by index, so they are added in the order of PinNumber.
    addPin (Terminal::IN, valuePin ("In"));
    addPin (Terminal::OUT, valuePin ("FB"));
    addPin (Terminal::OUT, valuePin ("Out"));
}

juce::String FeedbackModule::getCategory()
{
    return "Math";
}

juce::String FeedbackModule::getDescription()
{
    return "Allows feedback loop by storing previous value";
}

void FeedbackModule::createProperties()
{
    // A repeated call detaches the old listeners first; the new values are seeded from the
    // atomics, so the current settings survive.
    initialValueListener.reset();
    dampingListener.reset();

    initialValueProperty = std::make_unique<juce::Value> (juce::var ((double) initialValue.load()));
    initialValueListener = std::make_unique<InitialValueListener> (*this, *initialValueProperty);
    dampingProperty = std::make_unique<juce::Value> (juce::var ((double) damping.load()));
    dampingListener = std::make_unique<DampingListener> (*this, *dampingProperty);
}

juce::Array<juce::PropertyComponent*>* FeedbackModule::getProperties()
{
    properties.clear();

    // New components on every call: the panel that receives the list owns them.
    if (initialValueProperty != nullptr && dampingProperty != nullptr)
    {
        initialValueComponent = new juce::TextPropertyComponent (*initialValueProperty, "Initial Value", 16, false);
        dampingComponent = new juce::TextPropertyComponent (*dampingProperty, "Damping (0-1)", 16, false);
        properties.add (initialValueComponent);
        properties.add (dampingComponent);
    }

    return &properties;
}

void FeedbackModule::process()
{
    if (pins.size() < numPins)
        return;

    // The initial value stands in whenever readValue() leaves x untouched.
    float x = initialValue;
    SoundPins::readValue (pins[inPin], x);

    const float weight = damping;
    // A weight of 1 copies x, and 0 holds the state. With a weight of 0.25, a state of 0 and a
    // steady input of 1, FB carries 0.25 after one block and 0.4375 after two.
    state = (1.0f - weight) * state + weight * x;

    SoundPins::writeValue (pins[fbPin], state);
    SoundPins::writeValue (pins[outPin], x);
}

void FeedbackModule::paint (juce::Graphics& g)
{
    Module::paint (g);
    SoundIcons::drawInBox (g, EffectIcons::get (EffectIcons::Role::infinity));
}
