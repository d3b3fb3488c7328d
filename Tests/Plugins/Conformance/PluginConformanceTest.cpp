#include "Plugins/AllPlugins/PluginRegistry.h"
#include "Plugins/Conformance/PluginExpectations.h"
#include "Support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <cmath>
#include <tuple>

// Every plug-in, built as VST3 and as LV2 and loaded through JUCE's hosting
// formats, checked the same way against what a host should see of it.

using namespace HostedPluginFormats;

namespace
{
    bool isOwnParameter (const PluginExpectations::Plugin& expected, const juce::String& name)
    {
        for (const auto& parameter : expected.parameters)
            if (name == parameter.name)
                return true;
        return false;
    }

    /** What a wrapper adds by itself: a bypass or "enabled" switch, and in VST3
        the controllers it turns into parameters for a plug-in that takes MIDI. */
    bool isWrapperParameter (const juce::String& name)
    {
        return name.containsIgnoreCase ("bypass") || name.containsIgnoreCase ("enabled") || name.startsWith ("MIDI CC ");
    }

    bool readsAsNumber (const juce::String& text)
    {
        return text.trim().isNotEmpty() && text.trim().containsOnly ("0123456789.-+eE");
    }

    /** A sine at a quarter of full scale on every input channel, from the sample given. */
    void fillWithSine (juce::AudioBuffer<float>& buffer, int channels, int64_t firstSample)
    {
        buffer.clear();
        for (int channel = 0; channel < channels; ++channel)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (channel, i, 0.25f * (float) std::sin (0.031 * (double) (firstSample + i) + channel));
    }
}

class PluginConformance : public ::testing::TestWithParam<std::tuple<PluginRegistry::Entry, const char*>>
{
protected:
    void SetUp() override
    {
        for (const auto& formatCase : entry().formats())
            if (juce::String (formatCase.name) == formatName())
                format = formatCase.createFormat(), identifier = formatCase.identifier (*format);
        ASSERT_TRUE (identifier.isNotEmpty()) << entry().name << " not found as " << formatName();
    }

    const PluginRegistry::Entry& entry() const { return std::get<0> (GetParam()); }
    juce::String formatName() const { return std::get<1> (GetParam()); }
    bool isVst3() const { return formatName() == "VST3"; }
    const PluginExpectations::Plugin& expected() const { return PluginExpectations::of (entry().name); }

    /** A new instance, or null; it lives until the test ends. */
    juce::AudioPluginInstance* loadPlugin (double sampleRate = 44100.0)
    {
        return instances.emplace_back (load (*format, identifier, sampleRate)).get();
    }

    void TearDown() override
    {
        // JUCE's VST3 host delivers a plug-in's restart requests later on the
        // message thread, to the instance's host context; they must find the
        // instance alive.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        instances.clear();
    }

    /** Checks one end or the default of a parameter: by its text where the
        format shows the plug-in's own (or the choice's names), else by the number its text reads. */
    void expectValueAt (juce::AudioProcessorParameter& parameter, const PluginExpectations::Parameter& row,
                        float normalised, const char* text, float number, const char* where)
    {
        const auto shown = parameter.getText (normalised, 64);
        const auto useText = text != nullptr && (isVst3() || row.choice);
        if (useText)
        {
            EXPECT_EQ (shown, juce::String::fromUTF8 (text)) << row.name << " at its " << where;
        }
        else if (! std::isnan (number))
        {
            EXPECT_TRUE (readsAsNumber (shown) || isVst3()) << row.name << " at its " << where << ": " << shown;
            EXPECT_NEAR (shown.getFloatValue(), number, row.tolerance) << row.name << " at its " << where << ": " << shown;
        }
    }

    ScopedTemporaryHome temporaryHome;
    std::unique_ptr<juce::AudioPluginFormat> format;
    juce::String identifier;
    std::vector<std::unique_ptr<juce::AudioPluginInstance>> instances;
};

TEST_P (PluginConformance, ShowsItsBusesTailLatencyParametersAndTextsAndWritesNothing)
{
    auto* plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr) << "could not load " << identifier;
    const auto& expect = expected();

    // Constructing writes nothing into the (temporary) home, nor do playing and
    // saving, except the files a plug-in makes by design once it plays. (The
    // editor is another matter: JUCE's VST3 host opens one to answer hasEditor.)
    const auto whenLoaded = temporaryHome.listContents();
    EXPECT_TRUE (whenLoaded.isEmpty() || whenLoaded == expect.filesOnceItPlays) << whenLoaded;   // an LV2 host restores and starts the plug-in while loading
    runOneBlock (*plugin);
    stateOf (*plugin);
    EXPECT_EQ (temporaryHome.listContents(), expect.filesOnceItPlays);

    EXPECT_EQ (plugin->getName(), entry().name);
    EXPECT_EQ (plugin->acceptsMidi(), expect.acceptsMidi);
    EXPECT_EQ (plugin->producesMidi(), expect.producesMidi);
    EXPECT_EQ (plugin->getPluginDescription().isInstrument, expect.isInstrument);
    EXPECT_TRUE (plugin->hasEditor());
    EXPECT_EQ (plugin->getMainBusNumInputChannels(), expect.mainInputs);
    EXPECT_EQ (plugin->getMainBusNumOutputChannels(), expect.mainOutputs);
    EXPECT_EQ (plugin->getTotalNumOutputChannels(), expect.mainOutputs);
    if (! expect.sideChain)
    {
        EXPECT_EQ (plugin->getTotalNumInputChannels(), expect.mainInputs);
    }
    if (! std::isnan (expect.tailSeconds) && (isVst3() || expect.tailSeconds == 0.0))   // JUCE's LV2 host shows no tail
    {
        EXPECT_NEAR (plugin->getTailLengthSeconds(), expect.tailSeconds, 0.01);
    }

    // Presets are files of the plug-in's own: the host sees one program with an empty name at most.
    EXPECT_LE (plugin->getNumPrograms(), 1);
    if (plugin->getNumPrograms() == 1)
    {
        EXPECT_EQ (plugin->getProgramName (0), "");
    }

    for (const auto& row : expect.parameters)
    {
        auto* parameter = findParameter (*plugin, row.name);
        ASSERT_NE (parameter, nullptr) << row.name;
        EXPECT_TRUE (parameter->isAutomatable()) << row.name;
        expectValueAt (*parameter, row, 0.0f, row.textAtMinimum, row.minimum, "minimum");
        expectValueAt (*parameter, row, parameter->getDefaultValue(), row.textAtDefault, row.defaultValue, "default");
        expectValueAt (*parameter, row, 1.0f, row.textAtMaximum, row.maximum, "maximum");
        if (row.textAtHalf != nullptr && isVst3())
        {
            EXPECT_EQ (parameter->getText (0.5f, 64), row.textAtHalf) << row.name;
        }
        if (! std::isnan (row.normalisedDefault))
        {
            EXPECT_NEAR (parameter->getDefaultValue(), row.normalisedDefault, 1.0e-6f) << row.name;
            EXPECT_NEAR (parameter->getValue(), row.normalisedDefault, 1.0e-6f) << row.name;
        }
        if (row.label != nullptr && isVst3())   // JUCE's LV2 host shows no units
        {
            EXPECT_EQ (parameter->getLabel(), row.label) << row.name;
        }
    }

    // Every other parameter the host sees is its wrapper's own.
    for (auto* parameter : plugin->getParameters())
    {
        const auto name = parameter->getName (64);
        EXPECT_TRUE (isOwnParameter (expect, name) || isWrapperParameter (name)) << "a parameter no row names: " << name;
    }
    if (expect.hostBypass)
    {
        ASSERT_NE (plugin->getBypassParameter(), nullptr);
        EXPECT_EQ (plugin->getBypassParameter()->getDefaultValue(), 0.0f);
    }

    // The latency each rate gives, as the host is told of it.
    for (const auto& latency : expected().latencies)
    {
        auto* atRate = loadPlugin (latency.sampleRate);
        ASSERT_NE (atRate, nullptr);
        atRate->prepareToPlay (latency.sampleRate, 512);

        // The VST3 wrapper tells the host of a change from the message thread;
        // LV2 reports it through its latency port after a block.
        juce::AudioBuffer<float> buffer (juce::jmax (2, atRate->getTotalNumInputChannels(), atRate->getTotalNumOutputChannels()), 512);
        juce::MidiBuffer midi;
        const auto inRange = [&] { return atRate->getLatencySamples() >= latency.fewest && atRate->getLatencySamples() <= latency.most; };
        for (int attempt = 0; attempt < 100 && (attempt < 2 || ! inRange()); ++attempt)
        {
            juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
            buffer.clear();
            atRate->processBlock (buffer, midi);
        }
        EXPECT_GE (atRate->getLatencySamples(), latency.fewest) << latency.sampleRate << " Hz";
        EXPECT_LE (atRate->getLatencySamples(), latency.most) << latency.sampleRate << " Hz";
        atRate->releaseResources();
    }
}

TEST_P (PluginConformance, StateRoundTripsByteForByteThroughPreparingAndRefusesForeignOrDamagedOnes)
{
    const auto& expect = expected();
    auto* plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);
    for (const auto& move : expect.moves)
    {
        auto* parameter = findParameter (*plugin, move.name);
        ASSERT_NE (parameter, nullptr) << move.name;
        parameter->setValueNotifyingHost (move.value);
    }
    runOneBlock (*plugin);   // LV2 hands parameter changes to the plug-in with a block
    const auto state = stateOf (*plugin);
    ASSERT_GT (state.getSize(), 0u);

    auto* fresh = loadPlugin();
    ASSERT_NE (fresh, nullptr);
    if (! expect.moves.empty())
    {
        EXPECT_NE (stateOf (*fresh), state) << "the moves should change the state";
    }
    fresh->setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_EQ (stateOf (*fresh), state);

    // Restored, then prepared twice at other rates and block sizes: the state stays.
    runOneBlock (*fresh);
    fresh->prepareToPlay (48000.0, 256);
    fresh->releaseResources();
    fresh->prepareToPlay (96000.0, 1024);
    fresh->releaseResources();
    runOneBlock (*fresh);
    EXPECT_EQ (stateOf (*fresh), state);
    for (const auto& move : expect.moves)
    {
        EXPECT_NEAR (findParameter (*fresh, move.name)->getValue(), move.value, move.tolerance) << move.name;
    }

    // What is not the plug-in's own state changes nothing: junk for the host,
    // and inside the host's own wrapping another plug-in's tree, a damaged
    // blob and the state cut short.
    juce::MemoryBlock foreignTree;
    juce::XmlElement otherRoot ("XX9State");
    otherRoot.setAttribute ("currentPreset", "Not Mine");
    juce::AudioProcessor::copyXmlToBinary (otherRoot, foreignTree);
    const juce::MemoryBlock damaged ("VC2!junk", 8), garbage ("not a state at all", 18);
    for (const auto& hostBlock : { garbage, damaged })
    {
        fresh->setStateInformation (hostBlock.getData(), (int) hostBlock.getSize());
        runOneBlock (*fresh);
        EXPECT_EQ (stateOf (*fresh), state) << "junk handed to the host";
    }
    int index = 0;
    for (const auto& ours : { foreignTree, damaged, garbage, juce::MemoryBlock (foreignTree.getData(), foreignTree.getSize() / 2) })
    {
        const auto wrapped = withPluginState (formatName(), state, ours);
        ASSERT_GT (wrapped.getSize(), 0u);
        fresh->setStateInformation (wrapped.getData(), (int) wrapped.getSize());
        runOneBlock (*fresh);
        EXPECT_EQ (stateOf (*fresh), state) << "refused state " << index;
        ++index;
    }
}

TEST_P (PluginConformance, BypassGivesTheInputBackOnTime)
{
    const auto& expect = expected();
    if (expect.mainInputs == 0)
        GTEST_SKIP() << "an instrument has no input to give back";

    if (! isVst3())
        GTEST_SKIP() << "JUCE's LV2 host shows the \"enabled\" port as its bypass, under the name of the "
                        "plug-in's own switch, and hands neither on to the plug-in: bypass is checked through VST3";

    // Two switches: the host's bypass and the plug-in's own "Bypass" parameter
    // where it has one, each on a fresh instance.
    int switchesTried = 0;
    for (const auto useOwnSwitch : { false, true })
    {
        auto* plugin = loadPlugin();
        ASSERT_NE (plugin, nullptr);
        auto* bypass = useOwnSwitch ? findParameter (*plugin, "Bypass") : plugin->getBypassParameter();
        if (bypass == nullptr || (useOwnSwitch && bypass == plugin->getBypassParameter()))
            continue;
        ++switchesTried;
        bypass->setValueNotifyingHost (1.0f);
        runOneBlock (*plugin);

        plugin->prepareToPlay (44100.0, 512);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        const auto channels = expect.mainInputs;
        juce::AudioBuffer<float> buffer (juce::jmax (channels, plugin->getTotalNumInputChannels(), plugin->getTotalNumOutputChannels()), 512);
        juce::MidiBuffer midi;
        std::vector<float> input, output;
        for (int block = 0; block < 20; ++block)
        {
            fillWithSine (buffer, channels, block * 512);
            input.insert (input.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + 512);
            plugin->processBlock (buffer, midi);
            output.insert (output.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + 512);
        }
        plugin->releaseResources();

        // The dry signal, held back by the latency the plug-in reports so that
        // it stays in time with the other tracks.
        const auto delay = expect.bypassKeepsLatency ? (size_t) plugin->getLatencySamples() : 0;
        for (size_t i = delay; i < output.size(); ++i)
            ASSERT_NEAR (output[i], input[i - delay], 1.0e-6f) << (useOwnSwitch ? "own" : "host's") << " bypass, sample " << i
                                                               << ", delay " << delay;
    }
    if (switchesTried == 0)
        GTEST_SKIP() << "no bypass";
}

TEST_P (PluginConformance, OutputStaysFiniteAtEveryParametersExtremes)
{
    auto* plugin = loadPlugin (48000.0);
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (48000.0, 512);   // once: preparing takes long for some plug-ins (NB-1 through LV2)
    for (auto* parameter : plugin->getParameters())
    {
        const auto name = parameter->getName (64);
        if (isWrapperParameter (name))
            continue;
        const auto defaultValue = parameter->getDefaultValue();
        for (const auto end : { 0.0f, 1.0f })
        {
            parameter->setValueNotifyingHost (end);
            EXPECT_EQ (countNonFiniteWhileRendering (*plugin, 0.25, true), 0) << name << " at " << end;
        }
        parameter->setValueNotifyingHost (defaultValue);
    }

    // And every one at the same end at once.
    for (const auto end : { 0.0f, 1.0f })
    {
        for (auto* parameter : plugin->getParameters())
            if (! isWrapperParameter (parameter->getName (64)))
                parameter->setValueNotifyingHost (end);
        EXPECT_EQ (countNonFiniteWhileRendering (*plugin, 1.0, true), 0) << "all at " << end;
    }
    plugin->releaseResources();
}

INSTANTIATE_TEST_SUITE_P (AllPlugins, PluginConformance,
                          ::testing::Combine (::testing::ValuesIn (PluginRegistry::all()), ::testing::Values ("VST3", "LV2")),
                          [] (const auto& testInfo)
                          {
                              return juce::String (std::get<0> (testInfo.param).name).removeCharacters ("-").toStdString()
                                     + "_" + std::get<1> (testInfo.param);
                          });
