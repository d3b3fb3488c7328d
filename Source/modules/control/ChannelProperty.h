#pragma once

#include "project/ValueCallback.h"

#include <memory>

/** The "channel" property of the gate sources: a channel typed or loaded
    below 2 becomes 1, and the corrected number is written back. */
struct ChannelProperty
{
    static int limited (int typed) noexcept { return typed < 2 ? 1 : typed; }

    static std::unique_ptr<ValueCallback> follow (juce::Value& value, int& channel)
    {
        return std::make_unique<ValueCallback> (value, [&channel] (juce::Value& v)
        {
            channel = limited (v.toString().getIntValue());

            if (v.toString() != juce::String (channel))
                v = channel;
        });
    }
};
