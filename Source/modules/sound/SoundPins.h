#pragma once

#include "graph/Module.h"
#include "graph/Pin.h"

#include <initializer_list>

/** How the sound modules read and write their pins (audio thread, no locks):
    an input counts only with exactly one connection, a value output goes into
    the last pin of its terminal-link chain. */
struct SoundPins
{
    /** The connected source of input, or null unless it has exactly one connection. */
    static Pin* singleSource (const Pin* input) noexcept
    {
        return input != nullptr && input->connections.size() == 1 ? input->connections.front() : nullptr;
    }

    /** Reads the value of input's single source (following terminal links) into
        result; returns false, leaving result alone, when it is not read. */
    static bool readValue (const Pin* input, float& result) noexcept
    {
        if (auto* source = singleSource (input))
        {
            result = source->getValue();
            return true;
        }

        return false;
    }

    /** Writes v into output, or into the last pin of its terminal-link chain. */
    static void writeValue (Pin* output, float v) noexcept
    {
        for (int hop = 0; hop < 256 && output->terminalLink != nullptr; ++hop)
            output = output->terminalLink;

        // A release store: publishing the value needs no full fence.
        output->value.store (v, std::memory_order_release);
    }

    /** Clears every channel of pin's buffer once: nothing happens while it is
        still marked clear. */
    static void clearOnce (Pin* pin) noexcept
    {
        if (auto* buffer = pin->buffer.get(); buffer != nullptr && buffer->getNumChannels() > 0 && ! buffer->hasBeenCleared())
            buffer->clear();
    }

    /** Frames to write this block: the block size limited to the pin's buffer. */
    static int framesFor (const Pin* pin, int blockSize) noexcept
    {
        return pin->buffer != nullptr ? juce::jlimit (0, pin->buffer->getNumSamples(), blockSize) : 0;
    }

    /** One pin of a module's fixed layout, in the order the module adds them. */
    struct Definition
    {
        Terminal::TType type;
        Terminal::TDirection direction;
        const char* name;
        const char* description = "";
    };

    /** Adds the pins in order, each with listener registered. */
    static void addAll (Module& module, std::initializer_list<Definition> definitions, EventListener* listener)
    {
        for (const auto& definition : definitions)
            module.addPin (definition.direction, make (definition.type, definition.name, definition.description, listener));
    }

    /** A new pin of type, named and described, with listener registered. */
    static Pin* make (Terminal::TType type, const juce::String& name, const juce::String& description, EventListener* listener)
    {
        auto* pin = new Pin (type);
        pin->name = name;
        pin->description = description;
        pin->addEventListener (listener);
        return pin;
    }
};
