#include "Support/TemporaryHome.h"

#include "engine/PluginModule.h"
#include "engine/TrackIn.h"
#include "graph/Module.h"
#include "graph/Pin.h"
#include "project/AudioRegion.h"
#include "project/Project.h"
#include "project/Track.h"
#include "project/TracksFileReader.h"
#include "ui/arrangement/TrackNavigator.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <vector>

namespace
{
/** A patch root with TrackIn modules at its top level and the arrangement
    the reader fills; the bridges are unbound before the tracks go. */
class TracksFileRestore : public TemporaryHomeTest
{
protected:
    ~TracksFileRestore() override
    {
        for (auto* bridge : bridges)
            bridge->bindTrack (nullptr);

        navigator.clearTracks();
    }

    TrackIn& addBridge()
    {
        auto* bridge = new TrackIn (0, &navigator, 44100.0, 512);
        bridge->configurePins();
        root.modules->push_back (bridge);
        bridges.push_back (bridge);
        return *bridge;
    }

    /** A module of the root level with one event input and one event output. */
    template <typename Kind, typename... Args>
    Kind& addEventModule (Args&&... args)
    {
        auto* module = new Kind (std::forward<Args> (args)...);
        module->addPin (Terminal::IN, new Pin (Terminal::EVENT));
        module->addPin (Terminal::OUT, new Pin (Terminal::EVENT));
        root.modules->push_back (module);
        return *module;
    }

    static Pin& inputOf (Module& module)
    {
        for (auto* pin : module.pins)
            if (pin->direction == Terminal::IN && pin->getType() == Terminal::EVENT)
                return *pin;

        throw std::runtime_error ("no event input");
    }

    static Pin& outputOf (Module& module)
    {
        for (auto* pin : module.pins)
            if (pin->direction == Terminal::OUT && pin->getType() == Terminal::EVENT)
                return *pin;

        throw std::runtime_error ("no event output");
    }

    TrackNavigator navigator;
    Module root { "Root" };
    std::vector<TrackIn*> bridges;
};

struct PairingCase
{
    const char* name;
    std::vector<const char*> children;   // a type word of a Track element, or "<Markers>" for another element
    std::vector<int> laneOfBridge;       // per TrackIn in child order: the lane bound to it, -1 for none
};

juce::ValueTree tracksFile (const std::vector<const char*>& children)
{
    juce::ValueTree root ("Tracks");

    for (size_t i = 0; i < children.size(); ++i)
    {
        if (juce::String (children[i]) == "<Markers>")
        {
            root.appendChild (juce::ValueTree ("Markers"), nullptr);
            continue;
        }

        juce::ValueTree track ("Track");
        track.setProperty ("name", "lane " + juce::String ((int) i), nullptr);
        track.setProperty ("type", children[i], nullptr);
        track.appendChild (juce::ValueTree ("Regions"), nullptr);
        root.appendChild (track, nullptr);
    }

    return root;
}
} // namespace

// Files without the further binding attribute pair the i-th Track element
// with the i-th TrackIn of the root level; type words are exact.
TEST_F (TracksFileRestore, TrackElementsBindToTheTrackInsInChildOrderAndUnknownTypesStayUnbound)
{
    const PairingCase cases[] = {
        { "fewer tracks than TrackIns", { "audio", "midi" }, { 0, 1, -1 } },
        { "a capitalised type is skipped", { "audio", "Audio", "midi" }, { 0, -1, 1 } },
        { "more tracks than TrackIns", { "midi", "audio", "audio", "audio" }, { 0, 1, 2 } },
        { "a child that is no Track ends the list", { "audio", "<Markers>", "midi" }, { 0, -1, -1 } },
    };

    for (int k = 0; k < 3; ++k)
        addBridge();

    for (const auto& c : cases)
    {
        TracksFileReader reader (navigator, root, nullptr, 44100.0);
        reader.restore (tracksFile (c.children));

        int lanes = 0;

        for (size_t b = 0; b < bridges.size(); ++b)
        {
            const int lane = c.laneOfBridge[b];
            lanes += lane >= 0 ? 1 : 0;
            EXPECT_EQ (bridges[b]->getTrack(), lane >= 0 ? navigator.getTrack (lane) : nullptr) << c.name << ", TrackIn " << b;
        }

        EXPECT_EQ (navigator.getNumTracks(), lanes) << c.name;

        // The name follows its element, not its lane position.
        if (juce::String (c.name) == "a capitalised type is skipped")
        {
            ASSERT_NE (bridges[2]->getTrack(), nullptr);
            EXPECT_EQ (bridges[2]->getTrack()->name, "lane 2");
        }

        for (auto* bridge : bridges)
            bridge->bindTrack (nullptr);

        navigator.clearTracks();
    }
}

// An instrument track's plug-in is the first one the walk from the bridge's
// event output reaches, depth first (the last pin pushed is taken first),
// over modules of the root level only.
TEST_F (TracksFileRestore, TheInstrumentIsTheFirstPluginTheDepthFirstWalkReaches)
{
    auto& bridge = addBridge();
    auto& relay = addEventModule<Module> ("Relay");
    auto& first = addEventModule<PluginModule> (44100.0, 512);
    auto& second = addEventModule<PluginModule> (44100.0, 512);

    // Nothing is reached while the output is unconnected.
    EXPECT_EQ (TracksFileReader::findInstrument (bridge, root), nullptr);

    bridge.pins[5]->connections.push_back (&inputOf (relay));
    outputOf (relay).connections.push_back (&inputOf (first));
    EXPECT_EQ (TracksFileReader::findInstrument (bridge, root), &first);

    outputOf (relay).connections.push_back (&inputOf (second));
    EXPECT_EQ (TracksFileReader::findInstrument (bridge, root), &second);

    // A module outside the root level is not followed.
    Module outside ("Outside");
    outside.addPin (Terminal::IN, new Pin (Terminal::EVENT));
    outside.addPin (Terminal::OUT, new Pin (Terminal::EVENT));
    bridge.pins[5]->connections = { &inputOf (outside) };
    outputOf (outside).connections.push_back (&inputOf (first));
    EXPECT_EQ (TracksFileReader::findInstrument (bridge, root), nullptr);

    // A cycle of event modules ends without a plug-in.
    bridge.pins[5]->connections = { &inputOf (relay) };
    outputOf (relay).connections = { &inputOf (relay) };
    EXPECT_EQ (TracksFileReader::findInstrument (bridge, root), nullptr);

    // A bridge without its sixth pin reaches nothing.
    TrackIn bare (0, &navigator, 44100.0, 512);
    EXPECT_EQ (TracksFileReader::findInstrument (bare, root), nullptr);

    outputOf (relay).connections.clear();
    outputOf (outside).connections.clear();
    bridge.pins[5]->connections.clear();
}

// Side files may come from anyone: values outside what the program's own
// controls allow are limited to their ranges, and values that are not
// finite count as missing.
TEST_F (TracksFileRestore, OutOfRangeValuesAreLimitedAndNonFiniteOnesCountAsMissing)
{
    addBridge();

    const auto wav = home().getChildFile ("tone.wav");
    {
        juce::AudioBuffer<float> tone (2, 4410);
        tone.clear();
        juce::WavAudioFormat format;
        std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (wav.createOutputStream().release(), 44100.0, 2, 16, {}, 0));
        ASSERT_NE (writer, nullptr);
        ASSERT_TRUE (writer->writeFromAudioSampleBuffer (tone, 0, tone.getNumSamples()));
    }

    auto& project = *Project::getInstance();
    const auto savedFiles = project.audioFiles;
    project.audioFiles["tone"] = wav.getFullPathName();

    const auto xml = juce::parseXML (
        "<Tracks><Track type=\"audio\" name=\"Vox\"><Regions>"
        "<Region clipRefId=\"tone\" gain=\"9\" referenceTempo=\"1000\" pitch=\"40\"/>"
        "<Region clipRefId=\"tone\" gain=\"nan\" referenceTempo=\"-5\" pitch=\"inf\"/>"
        "</Regions><Automation version=\"1\"><Lane paramId=\"x\"><Points>"
        "<P t=\"10\" v=\"nan\" c=\"linear\"/><P t=\"20\" v=\"0.5\" c=\"linear\"/>"
        "</Points></Lane></Automation><Sends>"
        "<Send busModuleIndex=\"1\" amount=\"7\"/><Send busModuleIndex=\"2\" amount=\"-1\"/>"
        "<Send busModuleIndex=\"3\" amount=\"nan\"/><Send amount=\"0.5\"/>"
        "</Sends></Track></Tracks>");
    ASSERT_NE (xml, nullptr);

    TracksFileReader reader (navigator, root, nullptr, 44100.0);
    reader.restore (juce::ValueTree::fromXml (*xml));
    project.audioFiles = savedFiles;

    auto* track = bridges[0]->getTrack();
    ASSERT_NE (track, nullptr);
    ASSERT_EQ (track->getRegions().size(), 2u);

    struct RegionCase { double gain, referenceTempo, pitch; };
    const RegionCase regions[] = {
        { 4.0, 300.0, 12.0 },   // limited to the properties' ranges
        { 1.0, 30.0, 0.0 },     // gain and pitch not finite: the region keeps its own
    };

    for (size_t k = 0; k < 2; ++k)
    {
        auto* region = dynamic_cast<AudioRegion*> (track->getRegions()[k].get());
        ASSERT_NE (region, nullptr);
        EXPECT_DOUBLE_EQ (region->getGain(), regions[k].gain) << k;
        EXPECT_DOUBLE_EQ (region->referenceTempo, regions[k].referenceTempo) << k;
        EXPECT_DOUBLE_EQ (region->pitch, regions[k].pitch) << k;
    }

    struct SendCase { juce::int64 bus; float amount; };
    const SendCase sends[] = { { 1, 1.0f }, { 2, 0.0f }, { 3, 1.0f } };   // a send without a bus is left out
    ASSERT_EQ (track->getNumSends(), 3);

    for (int k = 0; k < 3; ++k)
    {
        EXPECT_EQ (track->getSend (k).busModuleIndex, sends[k].bus) << k;
        EXPECT_EQ (track->getSend (k).amount, sends[k].amount) << k;
    }

    auto* lane = track->automation.find ("x");
    ASSERT_NE (lane, nullptr);
    ASSERT_EQ (lane->points.size(), 2u);
    EXPECT_EQ (lane->points[0].value, 0.0f);
    EXPECT_EQ (lane->points[1].value, 0.5f);
}
