#pragma once

#include "Support/HostedPluginFormats.h"
#include "Support/TemporaryHome.h"

/** A host test run once per format: loads the built plug-in under a
    temporary HOME. Instantiate with HostedPluginFormats::bothFormats. */
class HostedPluginTest : public ::testing::TestWithParam<HostedPluginFormats::FormatCase>
{
protected:
    /** A new instance of the plug-in, or null when the format cannot find or load it. */
    std::unique_ptr<juce::AudioPluginInstance> loadPlugin()
    {
        format = GetParam().createFormat();
        identifier = GetParam().identifier (*format);
        return identifier.isEmpty() ? nullptr : HostedPluginFormats::load (*format, identifier);
    }

    ScopedTemporaryHome temporaryHome;
    std::unique_ptr<juce::AudioPluginFormat> format;
    juce::String identifier;
};
