#pragma once

#include "graph/Module.h"
#include "graph/Terminal.h"

#include <memory>

/** One named port of a sub-patch: an input terminal brings what arrives at a
    container's input pin into the sub-patch, an output terminal takes a
    signal out to a container's output pin. Its single pin is paired with the
    container pin through a terminal link; it carries audio, events or a value
    by its type (value for a new terminal).

    Properties and setters run on the message thread; process() on the audio
    thread, eventReceived() wherever the event is sent. Renaming or retyping
    it sends a change message, which the container pin standing for it hears.

    This form holds what the module graph relies on: construction, the pin,
    name, type, audio copying and event passing. */
class TerminalModule : public Module,
                       public Terminal
{
public:
    /** The type argument is not used: a new terminal is a value terminal. */
    TerminalModule (Terminal::TDirection directionToUse, Terminal::TType unusedType);
    ~TerminalModule() override;

    void setName (const juce::String& newName) override;

    /** Passes the event on through the terminal's pin (which takes ownership). */
    void eventReceived (Event* event) override;

    /** Carries values across the link (Module::process), then, for an audio
        terminal, copies channel 0 of one block across the sub-patch border. */
    void process() override;

    /** One value pin: an output named "In" for an input terminal, an input
        named "Out" for an output terminal. */
    void configurePins() override;

    juce::String getCategory() override;
    void createProperties() override;

    /** Stores the type, in its property value too, gives it to the pin and
        tells the listeners. */
    void setType (Terminal::TType newType) override;

    struct TypeListener;

    std::unique_ptr<TypeListener> typeListener;
    std::unique_ptr<juce::Value> typeValue;
    Terminal::TDirection direction;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TerminalModule)
};
