/*
 * Carries audio, events or a value across a sub-patch border through one pin. A type change can
 * come from setType() or from the property value, whose listener calls setType(); either way the
 * property, the pin and the change listeners are brought into line. Audio crosses in process(),
 * which copies from the buffer that feeds the terminal's own pin or the linked outer pin, while
 * events leave through eventReceived().
 */
#include "engine/TerminalModule.h"

#include "graph/Event.h"
#include "graph/Pin.h"

struct TerminalModule::TypeListener : public juce::Value::Listener
{
    TypeListener (TerminalModule& owner, juce::Value& watched)
        : terminal (owner), value (watched)
    {
        // Copying a juce::Value shares its source, so this member hears changes made through the
        // terminal's typeValue.
        value.addListener (this);
    }

    ~TypeListener() override
    {
        value.removeListener (this);
    }

    void valueChanged (juce::Value& changed) override
    {
        switch (changed.toString().getIntValue())
        {
            case Terminal::AUDIO: terminal.setType (Terminal::AUDIO); break;
            case Terminal::EVENT: terminal.setType (Terminal::EVENT); break;
            default:              terminal.setType (Terminal::VALUE); break;
        }
    }

    TerminalModule& terminal;
    juce::Value value;
};

TerminalModule::TerminalModule (Terminal::TDirection directionToUse, Terminal::TType)
    : Module ("T"), direction (directionToUse)
{
    setSize (120, 30);
    isPrefab = true;
    isContainer = false;
    // Creates typeValue first, so that setType() below can store the type in it.
    TerminalModule::createProperties();
    TerminalModule::setType (Terminal::VALUE);
    TerminalModule::setName ("T");
}

TerminalModule::~TerminalModule()
{
    typeListener.reset();
    typeValue.reset();
}

void TerminalModule::setName (const juce::String& newName)
{
    Module::setName (newName);
    sendChangeMessage();
}

void TerminalModule::setType (Terminal::TType newType)
{
    Terminal::setType (newType);

    // This notifies the listener, which calls setType() again; setting an equal value then sends
    // no notification, which ends the loop.
    if (typeValue != nullptr)
        typeValue->setValue (static_cast<int> (newType));

    if (! pins.empty() && pins.front() != nullptr)
        pins.front()->setType (newType);

    sendChangeMessage();
}

void TerminalModule::createProperties()
{
    Module::createProperties();
    typeValue = std::make_unique<juce::Value>();
    typeListener = std::make_unique<TypeListener> (*this, *typeValue);
}

void TerminalModule::configurePins()
{
    if (direction == Terminal::IN)
    {
        auto* pin = new Pin (Terminal::VALUE);
        pin->name = "In";
        addPin (Terminal::OUT, pin);
    }
    else
    {
        auto* pin = new Pin (Terminal::VALUE);
        pin->name = "Out";
        addPin (Terminal::IN, pin);
    }
}

juce::String TerminalModule::getCategory()
{
    return "Input / Output";
}

void TerminalModule::eventReceived (Event* event)
{
    // Without a pin nobody else takes the event, so it is deleted here.
    if (! pins.empty() && pins.front() != nullptr)
        pins.front()->sendEvent (event);
    else
        delete event;
}

void TerminalModule::process()
{
    Module::process();

    if (pins.empty() || pins.front() == nullptr || getType() != Terminal::AUDIO)
        return;

    auto* inner = pins.front();
    auto* outer = inner->terminalLink;

    if (outer == nullptr || bufferSize <= 0)
        return;

    const int numFrames = juce::jmin (bufferSize, inner->buffer->getNumSamples(), outer->buffer->getNumSamples());

    if (direction == Terminal::OUT)
    {
        // Nothing is written unless exactly one source feeds the terminal.
        if (inner->connections.size() != 1)
            return;

        const auto& source = *inner->connections.front()->buffer;
        outer->buffer->setNotClear();

        // With a 512-frame block and a 256-sample source only 256 samples are copied; the rest of
        // the outer buffer keeps its contents.
        if (source.getNumChannels() > 0 && outer->buffer->getNumChannels() > 0)
            outer->buffer->copyFrom (0, 0, source, 0, 0, juce::jmin (numFrames, source.getNumSamples()));

        return;
    }

    auto& own = *inner->buffer;
    own.setNotClear();

    if (own.getNumChannels() == 0)
        return;

    // One outer source is copied; none or several give silence. A single source without channels
    // leaves the block untouched.
    if (outer->connections.size() == 1 && outer->connections.front()->buffer->getNumChannels() > 0)
    {
        const auto& source = *outer->connections.front()->buffer;
        own.copyFrom (0, 0, source, 0, 0, juce::jmin (numFrames, source.getNumSamples()));
    }
    else if (outer->connections.size() != 1)
    {
        juce::FloatVectorOperations::clear (own.getWritePointer (0), numFrames);
    }
}
