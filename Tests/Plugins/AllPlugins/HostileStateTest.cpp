#include <gtest/gtest.h>

#include "Plugins/AllPlugins/PluginRegistry.h"
#include "Plugins/Kit/HostileFiles.h"
#include "Support/ProcessRunner.h"
#include "Support/TemporaryHome.h"
#include "Support/SanitizerBuild.h"

#include <chrono>
#include <cmath>

// A state, preset or folder that someone else made, handed to every plug-in
// alike: out-of-range and non-finite numbers, documents nested too deep for a
// recursive parser, FIFOs and huge files where presets are expected.

namespace
{
    using PluginRegistry::Entry;

    /** The plug-in's own state document, unwrapped from the VST3 host's state. */
    std::unique_ptr<juce::XmlElement> pluginStateOf (juce::AudioPluginInstance& plugin)
    {
        const auto hostState = HostedPluginFormats::stateOf (plugin);
        const auto head = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
        const auto* component = head != nullptr ? head->getChildByName ("IComponent") : nullptr;
        juce::MemoryBlock block;
        if (component == nullptr || ! block.fromBase64Encoding (component->getAllSubText()))
            return nullptr;
        return juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    }

    /** Hands the plug-in a state block of its own form through the VST3 host. */
    void setPluginState (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& pluginBlock)
    {
        juce::XmlElement head ("VST3PluginState");
        head.createNewChildElement ("IComponent")->addTextElement (pluginBlock.toBase64Encoding());
        juce::MemoryBlock hostState;
        juce::AudioProcessor::copyXmlToBinary (head, hostState);
        plugin.setStateInformation (hostState.getData(), (int) hostState.getSize());
    }

    /** Every number the document holds becomes the text: parameter values,
        kit and pattern settings alike. "index" and "pad" name which pad a node
        belongs to; a hostile one only makes the node ignored, which would hide
        the values this test means to hand over. */
    void setEveryNumberTo (juce::XmlElement& element, const juce::String& text)
    {
        for (int i = 0; i < element.getNumAttributes(); ++i)
        {
            const auto name = element.getAttributeName (i);
            const auto value = element.getAttributeValue (i);
            if (name != "index" && name != "pad" && value.isNotEmpty() && value.containsOnly ("0123456789.-+eE"))
                element.setAttribute (name, text);
        }
        for (auto* child : element.getChildIterator())
            setEveryNumberTo (*child, text);
    }

}

//==============================================================================
class HostileStateValues : public ::testing::TestWithParam<std::tuple<Entry, const char*>>
{
protected:
    ScopedTemporaryHome temporaryHome;
};

TEST_P (HostileStateValues, LeaveEveryParameterInRangeAndTheOutputFinite)
{
    const auto& [entry, storedText] = GetParam();
    const auto plugin = entry.load();
    ASSERT_NE (plugin, nullptr) << "could not load " << entry.vst3Bundle;

    const auto state = pluginStateOf (*plugin);
    ASSERT_NE (state, nullptr);
    setEveryNumberTo (*state, storedText);
    juce::MemoryBlock hostile;
    juce::AudioProcessor::copyXmlToBinary (*state, hostile);
    setPluginState (*plugin, hostile);

    const auto nonFiniteText = ! std::isfinite (juce::String (storedText).getDoubleValue());
    for (auto* parameter : plugin->getParameters())
    {
        const auto value = parameter->getValue();
        EXPECT_TRUE (value >= 0.0f && value <= 1.0f) << parameter->getName (64) << " = " << value;
        if (nonFiniteText)
            EXPECT_NEAR (value, parameter->getDefaultValue(), 1.0e-3f) << parameter->getName (64) << " should take its default";
    }

    EXPECT_EQ (HostedPluginFormats::countNonFiniteWhileRendering (*plugin), 0) << "samples that are not finite";
}

INSTANTIATE_TEST_SUITE_P (AllPlugins, HostileStateValues,
                          ::testing::Combine (::testing::ValuesIn (PluginRegistry::all()),
                                              ::testing::Values ("nan", "inf", "-inf", "1e308", "-1e308", "65536")),
                          [] (const auto& info)
                          {
                              const auto value = juce::String (std::get<1> (info.param)).replace ("-", "minus");
                              return juce::String (std::get<0> (info.param).name).removeCharacters ("-").toStdString() + "_" + value.toStdString();
                          });

//==============================================================================
class EveryPlugin : public ::testing::TestWithParam<Entry>
{
protected:
    ScopedTemporaryHome temporaryHome;
};

TEST_P (EveryPlugin, RefusesADeeplyNestedStateAndStaysAliveInAChildProcess)
{
    // The check runs in a child of its own: a parser that recursed a hundred
    // thousand elements deep would end the process with a stack overflow.
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const auto parameterSuffix = juce::String (test->name()).fromLastOccurrenceOf ("/", false, false);
    const auto filter = juce::String ("--gtest_filter=") + test->test_suite_name()
                      + ".DISABLED_KeepsItsStateAfterADeeplyNestedOne/" + parameterSuffix;
    const auto output = temporaryHome.getHome().getChildFile ("child-output.txt");

    ChildUnderTest child ({ juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName(),
                            filter, "--gtest_also_run_disabled_tests" }, output);
    ASSERT_TRUE (child.isStarted());
    const auto status = child.waitForExit (120000 * wirebank::test::timeScale);
    const auto printed = output.loadFileAsString();
    EXPECT_EQ (status, std::optional<int> (0)) << printed;
    EXPECT_TRUE (printed.contains ("[  PASSED  ] 1 test")) << printed;
}

TEST_P (EveryPlugin, DISABLED_KeepsItsStateAfterADeeplyNestedOne)
{
    const auto plugin = GetParam().load();
    ASSERT_NE (plugin, nullptr) << "could not load " << GetParam().vst3Bundle;
    const auto before = pluginStateOf (*plugin);
    ASSERT_NE (before, nullptr);

    // Under the plug-in's own root, so only the depth can give it away.
    setPluginState (*plugin, HostileFiles::stateBlock (HostileFiles::deepDocument (100000, before->getTagName())));
    HostedPluginFormats::runOneBlock (*plugin);

    const auto after = pluginStateOf (*plugin);
    ASSERT_NE (after, nullptr);
    EXPECT_EQ (after->toString(), before->toString()) << "the refused state should change nothing";
}

TEST_P (EveryPlugin, ConstructsPromptlyBesideFifosAndHugeFilesInItsFolders)
{
    // Every extension any plug-in reads, in every folder this one reads.
    const juce::StringArray extensions { ".xml", ".preset", ".cgpreset", ".swpreset", ".ek1preset", ".pq1preset", ".qz1preset",
                                         ".lo1preset", ".bx1preset", ".tk1preset", ".zr1preset", ".rif1preset", ".rif1pattern", ".wav" };
    juce::Array<juce::File> fifos;
    for (const auto& folderName : GetParam().userFolders)
    {
        const auto folder = temporaryHome.getHome().getChildFile (folderName);
        ASSERT_TRUE (folder.createDirectory().wasOk()) << folder.getFullPathName();
        for (const auto& extension : extensions)
        {
            fifos.add (folder.getChildFile ("hostile fifo" + extension));
            ASSERT_TRUE (HostileFiles::makeFifo (fifos.getLast()));
            ASSERT_TRUE (HostileFiles::makeLargeFile (folder.getChildFile ("hostile large" + extension), 100 * 1024 * 1024));
        }
    }

    // Construction takes well under a second; the bound is generous so that
    // only a read stuck on a FIFO (let go at the bound) or of a huge file fails it.
    constexpr auto bound = std::chrono::seconds (20 * wirebank::test::timeScale);
    const HostileFiles::FifoReleaser releaser (fifos, bound);
    const auto started = std::chrono::steady_clock::now();
    const auto plugin = GetParam().load();
    const auto elapsed = std::chrono::steady_clock::now() - started;

    ASSERT_NE (plugin, nullptr) << "could not load " << GetParam().vst3Bundle;
    EXPECT_LT (std::chrono::duration<double> (elapsed).count(), (double) bound.count()) << "seconds to construct";
    EXPECT_EQ (HostedPluginFormats::countNonFiniteWhileRendering (*plugin), 0);
}

INSTANTIATE_TEST_SUITE_P (AllPlugins, EveryPlugin, ::testing::ValuesIn (PluginRegistry::all()), PluginRegistry::testName);
