#pragma once

#include "scripting/FastTopic.h"

#include <typeindex>

/** The FastBus's type-erased handle on one typed topic. */
class TopicBase
{
public:
    virtual ~TopicBase() = default;
    virtual const juce::String& getName() const = 0;
    virtual std::type_index getTypeIndex() const = 0;
};

/** Holds exactly one FastTopic of the given type inside the FastBus. */
template <typename Type>
class TopicWrapper : public TopicBase
{
public:
    explicit TopicWrapper (const juce::String& name) : topic (name) {}

    const juce::String& getName() const override { return topic.name; }
    std::type_index getTypeIndex() const override { return std::type_index (typeid (Type)); }

    FastTopic<Type> topic;
};
