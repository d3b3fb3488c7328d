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

    /** Everything below the temporary HOME (the plug-in should have written nothing). */
    juce::Array<juce::File> filesInHome() const
    {
        return temporaryHome.getHome().findChildFiles (juce::File::findFilesAndDirectories, true, "*");
    }

    /** Restores the state into a fresh instance, runs it and prepares it again
        at another rate: the state must stay. Then another plug-in's root and
        a damaged blob must leave it alone. Returns the fresh instance. */
    std::unique_ptr<juce::AudioPluginInstance> expectStateSurvivesAFreshInstance (const juce::MemoryBlock& state, const char* foreignRootTag)
    {
        using namespace HostedPluginFormats;
        auto fresh = loadPlugin();
        if (fresh == nullptr)
        {
            ADD_FAILURE() << "could not load " << identifier;
            return nullptr;
        }
        EXPECT_NE (stateOf (*fresh), state) << "the test should change the state first";
        fresh->setStateInformation (state.getData(), (int) state.getSize());
        runOneBlock (*fresh);
        fresh->prepareToPlay (48000.0, 256);
        fresh->releaseResources();
        runOneBlock (*fresh);
        EXPECT_EQ (stateOf (*fresh), state);

        juce::MemoryBlock foreign;
        juce::AudioProcessor::copyXmlToBinary (juce::XmlElement (foreignRootTag), foreign);
        for (const auto& block : { foreign, juce::MemoryBlock ("VC2!junk", 8), juce::MemoryBlock ("junk", 4) })
        {
            fresh->setStateInformation (block.getData(), (int) block.getSize());
            runOneBlock (*fresh);
            EXPECT_EQ (stateOf (*fresh), state);
        }
        return fresh;
    }

    /** Loads, runs and unloads the plug-in: nothing may appear in the temporary HOME. */
    void expectLoadingWritesNothing()
    {
        {
            auto plugin = loadPlugin();
            ASSERT_NE (plugin, nullptr) << "could not load " << identifier;
            HostedPluginFormats::runOneBlock (*plugin);
        }
        EXPECT_EQ (temporaryHome.listContents(), "");
    }

    ScopedTemporaryHome temporaryHome;
    std::unique_ptr<juce::AudioPluginFormat> format;
    juce::String identifier;
};
