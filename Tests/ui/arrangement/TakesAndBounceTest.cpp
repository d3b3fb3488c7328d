#include "Support/DelayingInstance.h"
#include "Support/TemporaryHome.h"

#include "engine/PluginModule.h"
#include "graph/PrefabFactory.h"
#include "project/AudioRegion.h"
#include "project/MidiRegion.h"
#include "project/Project.h"
#include "project/Track.h"
#include "ui/arrangement/TrackNavigator.h"
#include "ui/patch/SynthEditor.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

namespace
{
/** The arrangement at 48 kHz with a patch editor, in an untitled project whose
    files live under the temporary home. */
class TakesAndBounceTest : public TemporaryHomeTest
{
protected:
    TakesAndBounceTest()
    {
        auto* project = Project::getInstance();
        savedRate = project->sampleRate.load();
        savedBlock = project->bufferSize.load();
        savedFiles = project->audioFiles;
        savedFile = project->file;
        savedUntitled = project->untitled;

        project->sampleRate = 48000.0;
        project->bufferSize = 32;
        project->audioFiles.clear();
        project->file = juce::File();
        project->untitled = true;
        navigator.patchEditor = &editor;
        PrefabFactory::getInstance()->trackNavigator = &navigator;   // as the main window ties them: bounces make bridged lanes
    }

    ~TakesAndBounceTest() override
    {
        navigator.setRecording (false);
        navigator.clearTracks();
        PrefabFactory::getInstance()->trackNavigator = nullptr;

        auto* project = Project::getInstance();
        project->sampleRate = savedRate;
        project->bufferSize = savedBlock;
        project->audioFiles = savedFiles;
        project->file = savedFile;
        project->untitled = savedUntitled;
    }

    juce::File documentsFolder (const juce::String& child) const
    {
        return home().getChildFile ("Documents").getChildFile ("Wirebank").getChildFile (child);
    }

    Track* armedTrack (Track::Type type, const juce::String& name)
    {
        auto* track = navigator.addTrack (type, 48000.0);
        track->setName (name);
        track->recording = true;
        return track;
    }

    /** What the track input module does on the audio thread while a take runs. */
    static void feedTake (Track& track, int frames, float value)
    {
        for (int i = 0; i < frames; ++i)
            for (int channel = 0; channel < 2; ++channel)
                track.setSample (channel, i, value);
    }

    static std::unique_ptr<juce::AudioBuffer<float>> readWav (const juce::File& file)
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));

        if (reader == nullptr)
            return nullptr;

        auto buffer = std::make_unique<juce::AudioBuffer<float>> ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (buffer.get(), 0, (int) reader->lengthInSamples, 0, true, true);
        return buffer;
    }

    static std::vector<int> impulses (const juce::AudioBuffer<float>& buffer)
    {
        std::vector<int> at;

        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (buffer.getSample (0, i) > 0.5f)
                at.push_back (i);

        return at;
    }

    double savedRate = 44100.0;
    int savedBlock = 128;
    std::map<juce::String, juce::String> savedFiles;
    juce::File savedFile;
    bool savedUntitled = true;

    SynthEditor editor { 48000.0, 64 };
    TrackNavigator navigator;
};

/** An instrument track whose chain is a 64-sample-latency instrument and a 128-sample insert. */
struct LatentChain
{
    explicit LatentChain (Track& track)
    {
        instrument.instance = std::make_unique<DelayingInstance> (64, true);
        insert.instance = std::make_unique<DelayingInstance> (128, false);
        track.instrument = &instrument;
        track.inserts = { &insert, nullptr, nullptr, nullptr };
    }

    PluginModule instrument { 48000.0, 64 }, insert { 48000.0, 64 };
};
} // namespace

TEST_F (TakesAndBounceTest, AudioTakesAreWrittenUnderTheLanesNameWithoutOverwritingAndRegistered)
{
    auto* first = armedTrack (Track::AUDIO, "Audio 1");
    auto* vox = armedTrack (Track::AUDIO, "Vox");
    auto* voxAgain = armedTrack (Track::AUDIO, "Vox");
    auto* keys = armedTrack (Track::MIDI, "Keys");
    auto* idle = navigator.addTrack (Track::AUDIO, 48000.0);

    navigator.setSamplePosition ((int) (83.25 * 48000.0));   // a whole number of 32-frame blocks
    navigator.setRecording (true);

    for (auto* lane : { first, vox, voxAgain, keys })
        EXPECT_NE (lane->recordingRegion, nullptr) << lane->name;

    EXPECT_TRUE (idle->getRegions().empty()) << "an unarmed lane records nothing";
    EXPECT_EQ (first->name, "Audio 1") << "a take's region does not rename its lane";
    EXPECT_EQ (keys->name, "Keys");

    feedTake (*first, 1000, 0.25f);
    feedTake (*vox, 1000, 0.5f);
    feedTake (*voxAgain, 1000, -0.5f);
    navigator.setRecording (false);

    const auto folder = documentsFolder ("recordings");
    struct Expected { Track* track; const char* file; float value; };
    const Expected expected[] = {
        { first, "Audio_1_rec_01m23s250.wav", 0.25f },
        { vox, "Vox_rec_01m23s250.wav", 0.5f },
        { voxAgain, "Vox_rec_01m23s250(2).wav", -0.5f },   // beside the first Vox take, not over it
    };

    for (const auto& e : expected)
    {
        SCOPED_TRACE (e.file);
        const auto file = folder.getChildFile (e.file);
        ASSERT_TRUE (file.existsAsFile()) << listHomeContents();

        auto* region = dynamic_cast<AudioRegion*> (e.track->getRegions().front().get());
        ASSERT_NE (region, nullptr);
        EXPECT_EQ (region->clipReference, file.getFileNameWithoutExtension());
        EXPECT_EQ (Project::getInstance()->audioFiles[region->clipReference], file.getFullPathName());
        EXPECT_EQ (e.track->recordingRegion, nullptr);

        const auto written = readWav (file);
        ASSERT_NE (written, nullptr);
        EXPECT_EQ (written->getNumChannels(), 2);
        EXPECT_NEAR (written->getSample (0, 0), e.value, 1.0e-4f);
        EXPECT_NEAR (written->getSample (1, 999), e.value, 1.0e-4f);
    }

    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 3) << "no file for the MIDI take";
}

TEST_F (TakesAndBounceTest, TakesGoBesideASavedProjectAndElseToTheUsersFolder)
{
    const auto songFolder = home().getChildFile ("song");
    ASSERT_TRUE (songFolder.createDirectory().wasOk());

    struct Case { const char* what; bool untitled; bool folderExists; bool besideProject; };
    const Case cases[] = {
        { "saved project", false, true, true },
        { "new project with a path", true, true, false },
        { "saved project whose folder was removed", false, false, false },
    };

    int n = 0;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto* project = Project::getInstance();
        project->file = songFolder.getChildFile (c.folderExists ? "song.wrk" : "gone/song.wrk");
        project->untitled = c.untitled;

        auto* track = armedTrack (Track::AUDIO, "Take " + juce::String (++n));
        navigator.setRecording (true);
        feedTake (*track, 64, 0.1f);
        navigator.setRecording (false);

        const auto folder = c.besideProject ? songFolder.getChildFile ("recordings") : documentsFolder ("recordings");
        EXPECT_TRUE (folder.getChildFile ("Take_" + juce::String (n) + "_rec_00m00s000.wav").existsAsFile()) << listHomeContents();
        track->recording = false;
    }
}

// A take records into the region of its lane's kind under the play
// position, and into a new region of ten seconds there when there is none.
TEST_F (TakesAndBounceTest, ATakeRecordsIntoTheRegionUnderThePositionOrANewTenSecondOne)
{
    juce::AudioBuffer<float> audio (2, 48000);
    audio.clear();

    struct Case { const char* what; Track::Type type; int position; bool reuses; };
    const Case cases[] = {
        { "MIDI inside a MIDI region", Track::MIDI, 24000, true },
        { "MIDI after it", Track::MIDI, 96000, false },
        { "audio inside an audio region", Track::AUDIO, 24000, true },
        { "audio after it", Track::AUDIO, 96000, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto* track = armedTrack (c.type, "Take");
        auto* existing = c.type == Track::MIDI ? (Region*) track->addMidiRegion (48000.0, 0, 48000)
                                               : (Region*) track->addRegion (&audio, 48000.0, 0, 48000);

        navigator.setSamplePosition (c.position);
        navigator.setRecording (true);
        auto* take = track->recordingRegion;
        ASSERT_NE (take, nullptr);

        if (c.reuses)
        {
            EXPECT_EQ (take, existing);
            EXPECT_EQ (track->getRegions().size(), 1u);
        }
        else
        {
            EXPECT_NE (take, existing);
            EXPECT_EQ (take->getStartPosition(), c.position);
            EXPECT_EQ (take->getNumSamples(), 10 * 48000);
        }

        navigator.setRecording (false);
        track->recording = false;
    }
}

// A take whose file cannot be written is not lost: the region keeps the
// recorded audio as an edit, which the next save writes into the project.
TEST_F (TakesAndBounceTest, ATakeThatCannotBeWrittenKeepsItsAudioForTheNextSave)
{
    ASSERT_TRUE (documentsFolder ("recordings").create().wasOk());   // a file where the folder should be

    auto* track = armedTrack (Track::AUDIO, "Vox");
    navigator.setRecording (true);
    feedTake (*track, 500, 0.75f);
    navigator.setRecording (false);

    ASSERT_EQ (track->getRegions().size(), 1u);
    auto* region = dynamic_cast<AudioRegion*> (track->getRegions().front().get());
    ASSERT_NE (region, nullptr);
    EXPECT_TRUE (region->clipReference.isEmpty());
    EXPECT_TRUE (region->audioEdited) << "kept for the next save to write";
    ASSERT_NE (region->getAudio(), nullptr);
    EXPECT_NEAR (region->getAudio()->getSample (0, 499), 0.75f, 1.0e-6f);
    EXPECT_TRUE (Project::getInstance()->audioFiles.empty());
    track->recording = false;
}

TEST_F (TakesAndBounceTest, ABounceLandsBelowItsSourceAsALatencyCompensatedFileBackedRegion)
{
    auto* source = navigator.addTrack (Track::INSTRUMENT, 48000.0);
    LatentChain chain (*source);
    auto* below = navigator.addTrack (Track::AUDIO, 48000.0);

    const juce::int64 start = (juce::int64) (75.5 * 48000.0);
    auto* region = source->addMidiRegion (48000.0, start, 48000);
    source->setName ("Lead/Synth: 1");   // after its first region, which names the lane
    MidiRegion::Messages events;
    events.push_back (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100).withTimeStamp (1000.0));
    events.push_back (juce::MidiMessage::noteOn (1, 62, (juce::uint8) 100).withTimeStamp (47999.0));
    region->setMessageList (events);
    region->selected = true;

    navigator.bounceSelectedRegionsInPlace();

    ASSERT_EQ (navigator.getNumTracks(), 3);
    EXPECT_EQ (navigator.getTrack (0), source);
    EXPECT_EQ (navigator.getTrack (2), below) << "the bounce goes right below its source";
    auto* bounced = navigator.getTrack (1);
    EXPECT_EQ (bounced->name, "Lead/Synth: 1 (bounce)");
    EXPECT_EQ (bounced->getType(), Track::AUDIO);
    ASSERT_EQ (source->getRegions().size(), 1u) << "the source stays as it is";

    ASSERT_EQ (bounced->getRegions().size(), 1u);
    auto* result = dynamic_cast<AudioRegion*> (bounced->getRegions().front().get());
    ASSERT_NE (result, nullptr);
    const juce::String id = "Lead_Synth__1_bounce_01m15s500";
    EXPECT_EQ (result->name, id);
    EXPECT_EQ (result->clipReference, id);
    EXPECT_EQ (result->getStartPosition(), start);
    ASSERT_NE (result->getAudio(), nullptr);
    EXPECT_EQ (result->getAudio()->getNumSamples(), 48000);
    EXPECT_EQ (impulses (*result->getAudio()), (std::vector<int> { 1000, 47999 })) << "192 samples of latency dropped";

    const auto file = documentsFolder ("bounces").getChildFile (id + ".wav");
    EXPECT_EQ (Project::getInstance()->audioFiles[id], file.getFullPathName());
    const auto written = readWav (file);
    ASSERT_NE (written, nullptr) << listHomeContents();
    EXPECT_EQ (written->getNumSamples(), 48000);
    EXPECT_EQ (impulses (*written), (std::vector<int> { 1000, 47999 }));

    // The same region again: a second file beside the first and a second lane, again right below the source.
    navigator.bounceSelectedRegionsInPlace();
    ASSERT_EQ (navigator.getNumTracks(), 4);
    EXPECT_EQ (navigator.getTrack (2), bounced);
    ASSERT_EQ (navigator.getTrack (1)->getRegions().size(), 1u);
    EXPECT_EQ (navigator.getTrack (1)->getRegions().front()->name, id + "(2)");
    EXPECT_TRUE (documentsFolder ("bounces").getChildFile (id + "(2).wav").existsAsFile());
}

TEST_F (TakesAndBounceTest, ABounceThatCannotBeWrittenStillGivesTheLaneWithItsAudioInMemory)
{
    ASSERT_TRUE (documentsFolder ("bounces").create().wasOk());   // a file where the folder should be

    auto* source = navigator.addTrack (Track::INSTRUMENT, 48000.0);
    LatentChain chain (*source);
    auto* region = source->addMidiRegion (48000.0, 0, 4800);
    source->setName ("Pad");
    region->setMessageList ({ juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100).withTimeStamp (10.0) });
    region->selected = true;

    navigator.bounceSelectedRegionsInPlace();

    ASSERT_EQ (navigator.getNumTracks(), 2);
    auto* bounced = navigator.getTrack (1);
    EXPECT_EQ (bounced->name, "Pad (bounce)");
    ASSERT_EQ (bounced->getRegions().size(), 1u);
    auto* result = dynamic_cast<AudioRegion*> (bounced->getRegions().front().get());
    ASSERT_NE (result, nullptr);
    EXPECT_TRUE (result->clipReference.isEmpty());
    EXPECT_TRUE (result->audioEdited) << "kept for the next save to write";
    ASSERT_NE (result->getAudio(), nullptr);
    EXPECT_EQ (impulses (*result->getAudio()), (std::vector<int> { 10 }));
    EXPECT_TRUE (Project::getInstance()->audioFiles.empty());
}

TEST_F (TakesAndBounceTest, ASelectionOfAudioRegionsBouncesNothing)
{
    auto* track = navigator.addTrack (Track::AUDIO, 48000.0);
    juce::AudioBuffer<float> audio (2, 480);
    audio.clear();
    track->addRegion (&audio, 48000.0, 0, 480)->selected = true;

    navigator.bounceSelectedRegionsInPlace();

    EXPECT_EQ (navigator.getNumTracks(), 1);
    EXPECT_FALSE (documentsFolder ("bounces").exists());
}
