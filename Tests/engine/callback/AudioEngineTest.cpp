/*
 * Drives the audio callback by hand with buffers of chosen length and checks what reaches the
 * modules, the mixer and the device buffer. The fixture joins an engine to an editor, and tests
 * hang small modules under the editor's root, call runBlock() and read the log, the buffers or the
 * transport position afterwards. Mixer, Project and AudioManager are singletons, so what a test
 * changes there outlives its own engine; the fixture's destructor puts the mixer back. Two tests
 * use a second thread, for a lock held elsewhere and for a callback that must return.
 */
#include "Support/TemporaryHome.h"

#include "engine/AudioEngine.h"
#include "engine/AudioIn.h"
#include "engine/AudioOut.h"
#include "engine/BusOut.h"
#include "engine/MasterChannelPanel.h"
#include "engine/Metronome.h"
#include "engine/Mixer.h"
#include "engine/MixerPanel.h"
#include "engine/TerminalModule.h"
#include "graph/Pin.h"
#include "project/AudioManager.h"
#include "project/Project.h"
#include "project/Track.h"
#include "ui/arrangement/TrackNavigator.h"
#include "ui/patch/SynthEditor.h"
#include "ui/widgets/TransportDisplayComponent.h"
#include "Support/SanitizerBuild.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
/** What the modules of a test saw: the order they ran in and the block
    sizes and rates they were given. */
struct RunLog
{
    juce::StringArray order;
    std::vector<int> blockSizes;
    std::vector<double> rates;
};

// Logs on entry, before the base class does its work, so the order is that in which process() was
// called. Size and rate are pushed together and stay in step by index.
class RecordingModule : public Module
{
public:
    RecordingModule (const juce::String& name, RunLog& logToUse) : Module (name), log (logToUse) {}

    void process() override
    {
        log.order.add (getName());
        log.blockSizes.push_back (bufferSize);
        log.rates.push_back (sampleRate);
        Module::process();
    }

    RunLog& log;
};

// Logs only its name. Tests that count block sizes therefore use RecordingModule, and terminals
// add nothing to those lists.
class RecordingTerminal : public TerminalModule
{
public:
    RecordingTerminal (Terminal::TDirection terminalDirection, const juce::String& name, RunLog& logToUse)
        : TerminalModule (terminalDirection, Terminal::AUDIO), log (logToUse)
    {
        Module::setName (name);
    }

    void process() override
    {
        log.order.add (getName());
        TerminalModule::process();
    }

    RunLog& log;
};

/** An audio source that writes a constant into its one output for each block. */
class ConstantSource : public Module
{
public:
    explicit ConstantSource (float valueToWrite) : Module ("Constant"), level (valueToWrite)
    {
        addPin (Terminal::OUT, new Pin (Terminal::AUDIO));
    }

    void process() override
    {
        auto& buffer = *pins.front()->buffer;
        buffer.clear();
        juce::FloatVectorOperations::fill (buffer.getWritePointer (0), level, bufferSize);
        // An AudioBuffer remembers that it was cleared, and JUCE then treats it as silence and
        // skips work on it. The flag has to be off once samples are in the buffer.
        buffer.setNotClear();
    }

    float level;
};

/** Notes the first sample of a watched pin's buffer each time it runs. */
class PinProbe : public Module
{
public:
    // Keeps a reference, so the pin has to live as long as the probe is run.
    explicit PinProbe (Pin& pinToWatch) : Module ("Probe"), watched (pinToWatch) {}

    // Reads the buffer at the moment the probe runs, not at the end of the block, which is what
    // lets a test see a delay between input and patch.
    void process() override { seen.push_back (watched.buffer->getSample (0, 0)); }

    Pin& watched;
    std::vector<float> seen;
};

class AudioEngineTest : public TemporaryHomeTest
{
protected:
    AudioEngineTest()
    {
        engine.patchEditor = &editor;
        // Without this flag the callback gives silence and runs no module.
        engine.engineRunning = true;
    }

    ~AudioEngineTest() override
    {
        // The panel through which channels were added is released before the mixer clears them.
        // The master strip is not removed with the others, so its volume, pan and mute are put
        // back by hand, or the next test would start with the last values used here.
        engine.mixerPanel.reset();
        auto* mixer = Mixer::getInstance();
        mixer->clearChannels();
        mixer->masterChannel->volume = 1.0;
        mixer->masterChannel->pan = 0.0;
        mixer->masterChannel->mute = false;
    }

    Module& root() { return *editor.root; }

    template <typename ModuleType, typename... Args>
    ModuleType* add (Module& parent, Args&&... args)
    {
        auto* module = new ModuleType (std::forward<Args> (args)...);
        parent.modules->push_back (module);
        return module;
    }

    // Runs one callback on the calling thread over the whole buffer. The buffer is device input
    // and output at once: what it holds before the call is input, what it holds afterwards is what
    // the device would play.
    void runBlock (juce::AudioBuffer<float>& buffer)
    {
        engine.getNextAudioBlock (juce::AudioSourceChannelInfo (&buffer, 0, buffer.getNumSamples()));
    }

    /** An "Audio out" on the mixer panel, both pins fed by source. */
    AudioOut* addOutput (Module& source)
    {
        // Made with the first output, so tests without one run the engine with no panel at all.
        if (engine.mixerPanel == nullptr)
            engine.mixerPanel = std::make_shared<MixerPanel>();

        auto& panel = *engine.mixerPanel;
        auto* output = add<AudioOut> (root());
        output->configurePins();
        // Both pins take the same source pin, so left and right are equal until pan gains are
        // applied.
        output->pins[0]->connections.push_back (source.pins.front());
        output->pins[1]->connections.push_back (source.pins.front());

        const int id = panel.addChannel ("Out " + juce::String (panel.audioOutputs.size() + 1), Mixer::Channel::outputs);
        // The channel id links the module to its mixer strip; the send test finds the strip
        // through it.
        output->channelId = id;
        panel.setModule (id, output);
        panel.audioOutputs.push_back (output);
        return output;
    }

    AudioEngine engine;
    SynthEditor editor { 44100.0, 512 };
    RunLog log;
};
}

TEST_F (AudioEngineTest, RunsEachModuleBeforeItsChildrenInThreeGroups)
{
    // The modules are added out of running order on purpose. Among siblings the IN terminals run
    // first, then ordinary modules in list order, each followed at once by its children, then the
    // OUT terminals. So "in", added third, comes first, and "out", added second, comes last, after
    // the whole of B.
    add<RecordingModule> (root(), "A", log);
    add<RecordingTerminal> (root(), Terminal::OUT, "out", log);
    add<RecordingTerminal> (root(), Terminal::IN, "in", log);
    auto* container = add<RecordingModule> (root(), "B", log);
    add<RecordingTerminal> (*container, Terminal::OUT, "B.out", log);
    add<RecordingModule> (*container, "B.C", log);
    add<RecordingTerminal> (*container, Terminal::IN, "B.in", log);
    root().modules->push_back (nullptr);  // a hole in the list is passed over

    juce::AudioBuffer<float> block (2, 64);
    runBlock (block);

    EXPECT_EQ (log.order.joinIntoString (" "), "in A B B.in B.C B.out out");
}

TEST_F (AudioEngineTest, SpreadsRateAndBlockSizeToEveryModule)
{
    auto* outer = add<RecordingModule> (root(), "outer", log);
    auto* inner = add<RecordingModule> (*outer, "inner", log);

    engine.prepareToPlay (256, 48000.0);

    for (auto* module : { &root(), (Module*) outer, (Module*) inner })
    {
        EXPECT_EQ (module->sampleRate, 48000.0);
        EXPECT_EQ (module->bufferSize, 256);
    }

    EXPECT_EQ (Project::getInstance()->sampleRate.load(), 48000.0);
    EXPECT_EQ (Project::getInstance()->bufferSize.load(), 256);
    EXPECT_EQ (editor.bufferSize, 256);

    // A block of another length reaches every module, and a module whose rate
    // drifted is put right.
    inner->setSampleRate (22050.0f);
    juce::AudioBuffer<float> block (2, 300);
    runBlock (block);

    // One entry for outer and one for inner: prepareToPlay() ran no module, and 300 frames went
    // through in a single pass.
    EXPECT_EQ (log.blockSizes, (std::vector<int> { 300, 300 }));
    EXPECT_EQ (log.rates, (std::vector<double> { 48000.0, 48000.0 }));
}

TEST_F (AudioEngineTest, NoModuleSeesMoreThanAPinBufferOfALongDeviceBlock)
{
    add<RecordingModule> (root(), "probe", log);
    auto* source = add<ConstantSource> (root(), 0.5f);
    addOutput (*source);

    engine.prepareToPlay (2048, 44100.0);
    // The device asked for 2048 frames, but modules are told no more than a pin buffer holds.
    EXPECT_EQ (root().bufferSize, Pin::maxBlockSize);

    juce::AudioBuffer<float> block (2, 2048);
    runBlock (block);

    ASSERT_FALSE (log.blockSizes.empty());
    int framesSeen = 0;

    for (auto size : log.blockSizes)
    {
        EXPECT_LE (size, Pin::maxBlockSize);
        framesSeen += size;
    }

    // Only the probe logs, so the sum counts the passes of one module. Less than 2048 would mean
    // lost frames, more would mean frames run twice.
    EXPECT_EQ (framesSeen, 2048);

    // Every frame of the device block carries the patch's output.
    const auto expected = 0.5f * Mixer::getPanGains (0.0).left * Mixer::getPanGains (0.0).left;
    // The left pan gain enters twice, once for the output's own channel and once for the master,
    // both centred.
    EXPECT_NEAR (block.getSample (0, 0), expected, 1.0e-6f);
    EXPECT_NEAR (block.getSample (0, 2047), expected, 1.0e-6f);
    // Lowest and highest sample both at the expected level rule out a gap or a jump where two
    // passes meet.
    auto range = block.findMinMax (0, 0, 2048);
    EXPECT_NEAR (range.getStart(), expected, 1.0e-6f);
    EXPECT_NEAR (range.getEnd(), expected, 1.0e-6f);
}

TEST_F (AudioEngineTest, SkipsTheGraphWithoutWaitingWhileTheEngineLockIsHeld)
{
    add<RecordingModule> (root(), "probe", log);
    TrackNavigator arrangement;
    arrangement.setPlaying (true);
    engine.arrangement = &arrangement;

    std::atomic<bool> locked { false }, release { false };
    // The lock is held by another thread because a JUCE CriticalSection is re-entrant: held by
    // this thread, it would let the callback straight in.
    std::thread holder ([&]
    {
        const juce::ScopedLock hold (AudioManager::getInstance()->getEngineLock());
        locked = true;

        while (! release)
            std::this_thread::yield();
    });

    // Wait until the lock is really taken, or the callback could get there first and run the
    // graph.
    while (! locked)
        std::this_thread::yield();

    juce::AudioBuffer<float> block (2, 256);
    block.clear();
    block.setSample (0, 10, 0.9f);  // device input, which must not come out
    // The holder lets go only after this call, so a callback that waited for the lock would never
    // return.
    runBlock (block);

    release = true;
    holder.join();

    EXPECT_TRUE (log.order.isEmpty());
    EXPECT_EQ (block.getMagnitude (0, 256), 0.0f);
    // A skipped block does not move the transport, although it is playing. The next one, with the
    // lock free, takes it from 0 to 256.
    EXPECT_EQ (arrangement.getSamplePosition(), 0);

    runBlock (block);
    EXPECT_EQ (log.order.size(), 1);
    EXPECT_EQ (arrangement.getSamplePosition(), 256);
}

TEST_F (AudioEngineTest, AppliesMasterVolumeAndPanToEveryDeviceChannel)
{
    auto* source = add<ConstantSource> (root(), 1.0f);
    addOutput (*source);
    addOutput (*source);

    auto* mixer = Mixer::getInstance();
    ASSERT_EQ (mixer->outputs.size(), 2u);
    // The strips get different settings so that a mix-up between them, or between left and right,
    // changes a result.
    mixer->outputs[0]->pan = -0.5;
    mixer->outputs[1]->volume = 0.5;

    struct Case { double volume; double pan; bool mute; };
    const Case cases[] = { { 1.0, 0.0, false }, { 0.5, -1.0, false }, { 0.8, 0.6, false }, { 1.0, 0.0, true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("master volume " + std::to_string (c.volume) + " pan " + std::to_string (c.pan)
                      + (c.mute ? " muted" : ""));
        mixer->masterChannel->volume = c.volume;
        mixer->masterChannel->pan = c.pan;
        mixer->masterChannel->mute = c.mute;

        juce::AudioBuffer<float> block (4, 128);
        runBlock (block);

        const auto master = Mixer::getPanGains (c.pan);
        const float masterVolume = c.mute ? 0.0f : (float) c.volume;

        for (int channel = 0; channel < 4; ++channel)
        {
            // The first output plays on device channels 0 and 1, the second on 2 and 3; even
            // channels take the left gain and odd ones the right. For channel 2 in the second case
            // that is 0.5 * centred left for the strip, times 0.5 * hard left for the master.
            const auto* strip = mixer->outputs[(size_t) channel / 2];
            const auto stripGains = Mixer::getPanGains (strip->pan.load());
            const float stripGain = (float) strip->volume.load() * (channel % 2 == 0 ? stripGains.left : stripGains.right);
            const float masterGain = masterVolume * (channel % 2 == 0 ? master.left : master.right);

            EXPECT_NEAR (block.getSample (channel, 0), stripGain * masterGain, 1.0e-6f) << "channel " << channel;
            EXPECT_NEAR (block.getSample (channel, 127), stripGain * masterGain, 1.0e-6f) << "channel " << channel;
        }

        // The signal is constant, so its first sample is also its peak. The muted case expects 0,
        // so a peak is not held over from the block before.
        EXPECT_NEAR (mixer->masterChannel->peakLeft.load(), std::abs (block.getSample (0, 0)), 1.0e-6f);
        EXPECT_NEAR (mixer->masterChannel->peakRight.load(), std::abs (block.getSample (1, 0)), 1.0e-6f);
    }

    // Spot check of the law itself: a hard-left master silences odd channels.
    EXPECT_EQ (Mixer::getPanGains (-1.0).right, 0.0f);
}

TEST_F (AudioEngineTest, OutputsSilenceWhileAnExportRenders)
{
    add<RecordingModule> (root(), "probe", log);
    engine.bounce = true;

    juce::AudioBuffer<float> block (2, 256);
    // Loud input on both channels, so that a buffer merely left alone would fail the silence
    // check.
    juce::FloatVectorOperations::fill (block.getWritePointer (0), 0.7f, 256);
    juce::FloatVectorOperations::fill (block.getWritePointer (1), -0.7f, 256);
    runBlock (block);

    EXPECT_EQ (block.getMagnitude (0, 256), 0.0f);
    EXPECT_TRUE (log.order.isEmpty());

    // The export thread may still run the graph itself.
    engine.engineRunning = false;
    // Neither flag stops a direct call: with bounce on and engineRunning off the probe still runs
    // once.
    engine.processModule (&root());
    EXPECT_EQ (log.order.size(), 1);
}

TEST_F (AudioEngineTest, AStoppedEngineRunsNoGraphAndKeepsThePosition)
{
    add<RecordingModule> (root(), "probe", log);
    TrackNavigator arrangement;
    // The transport is playing, so a block that counted would move the position to 256.
    arrangement.setPlaying (true);
    engine.arrangement = &arrangement;
    engine.engineRunning = false;

    juce::AudioBuffer<float> block (2, 256);
    juce::FloatVectorOperations::fill (block.getWritePointer (0), 0.7f, 256);
    runBlock (block);

    EXPECT_TRUE (log.order.isEmpty());
    EXPECT_EQ (block.getMagnitude (0, 256), 0.0f);
    EXPECT_EQ (arrangement.getSamplePosition(), 0);
}

TEST_F (AudioEngineTest, KeepsTheCpuFigureWhenThereIsNoPeriodToMeasure)
{
    // The period runs from the previous callback's start to this one, here about minus 10000 ms.
    // No load can be worked out from that, so the figure of 42 has to stay.
    engine.cpuFigure = 42;
    // The previous start lies in the future: the period is zero or below.
    engine.callbackStart = juce::Time::getMillisecondCounterHiRes() + 10000.0;

    juce::AudioBuffer<float> block (2, 64);
    runBlock (block);

    EXPECT_EQ (engine.cpuFigure.load(), 42);
    // Confirms that the block did meet such a period, without which the check above would prove
    // nothing.
    EXPECT_LE (engine.callbackPeriod, 0.0);
}

TEST_F (AudioEngineTest, ClicksOnlyWhileRecordingWithTheMetronomeSwitchOn)
{
    TrackNavigator arrangement;
    TransportDisplayComponent transport;
    engine.arrangement = &arrangement;
    engine.transportDisplay = &transport;
    engine.metronome = std::make_unique<Metronome> (44100.0, 128);
    engine.prepareToPlay (128, 44100.0);

    struct Case { bool recording; bool switchOn; bool clicks; };
    const Case cases[] = { { true, true, true }, { true, false, false }, { false, true, false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string ("recording ") + (c.recording ? "on" : "off") + ", switch " + (c.switchOn ? "on" : "off"));
        arrangement.setRecording (c.recording);
        // Position 0 is a first beat, so the accent starts with the first frame of the block.
        arrangement.setSamplePosition (0);
        transport.setMetronomeEnabled (c.switchOn);
        // A click lasts longer than 128 frames, so the one from the case before would sound on
        // into this one.
        engine.metronome->reset();

        juce::AudioBuffer<float> block (2, 128);
        runBlock (block);

        // The accent at level 0.4 through the centred master channel.
        const float expectedPeak = c.clicks ? 0.4f * Mixer::getPanGains (0.0).left : 0.0f;
        // The block holds 128 / 44100 * 800 = 2.3 cycles of the accent, enough to reach its peak.
        // Only the master gain applies, as the click passes through no channel strip.
        EXPECT_NEAR (block.getMagnitude (0, 0, 128), expectedPeak, 0.01f);
        // Recording alone moves the position; setPlaying() is not called in this test.
        EXPECT_EQ (arrangement.getSamplePosition(), c.recording ? 128 : 0);
    }
}

TEST_F (AudioEngineTest, AnAudioInputReachesThePatchOneBlockLateThroughItsChannelGain)
{
    engine.mixerPanel = std::make_shared<MixerPanel>();
    auto* input = add<AudioIn> (root());
    input->configurePins();
    auto* probe = add<PinProbe> (root(), *input->pins.front());
    const int id = engine.mixerPanel->addChannel ("In 1", Mixer::Channel::inputs);
    input->channelId = id;
    engine.mixerPanel->setModule (id, input);
    engine.mixerPanel->audioInputs.push_back (input);
    ASSERT_EQ (input->getSelectedAudioInput(), 0);

    auto* channel = Mixer::getInstance()->inputs.at (0);
    const auto centreLeft = Mixer::getPanGains (0.0).left;

    const auto runWithInput = [&] (float level)
    {
        juce::AudioBuffer<float> block (2, 128);
        block.clear();
        juce::FloatVectorOperations::fill (block.getWritePointer (0), level, 128);
        runBlock (block);
    };

    runWithInput (0.5f);
    runWithInput (0.25f);

    // The probe finds 0 in the first block and the first block's 0.5, times the channel gain, in
    // the second. The meter is a block ahead of the patch: it already shows the 0.25 of the second
    // block.
    ASSERT_EQ (probe->seen.size(), 2u);
    EXPECT_EQ (probe->seen[0], 0.0f);
    EXPECT_NEAR (probe->seen[1], 0.5f * centreLeft, 1.0e-6f);
    EXPECT_NEAR (channel->peakLeft.load(), 0.25f * centreLeft, 1.0e-6f);

    // Panned hard right, the input's left gain is 0: the patch hears silence.
    channel->pan = 1.0;
    runWithInput (0.5f);
    // Read after the callback, the pin already holds this block's input, so the new pan shows
    // without a further block.
    EXPECT_NEAR (input->pins.front()->buffer->getMagnitude (0, 0, 128), 0.0f, 1.0e-6f);
    EXPECT_NEAR (channel->peakLeft.load(), 0.0f, 1.0e-6f);
}

TEST_F (AudioEngineTest, PreFaderSendsAddTheOutputsSourceIntoTheirBus)
{
    struct Case { std::vector<float> amounts; float expectedBusLevel; };
    // Each send adds source * amount: 0.4 * 0.5 + 0.4 * 0.25 = 0.3 for the second case. A negative
    // amount adds nothing, so the last case gives 0.1, where a plain sum would give -0.1.
    const Case cases[] {
        { { 0.5f },          0.4f * 0.5f },
        { { 0.5f, 0.25f },   0.4f * 0.75f },   // two sends to one bus add twice
        { { 0.0f },          0.0f },           // an amount of 0 adds nothing
        { { -0.5f, 0.25f },  0.4f * 0.25f },
    };

    auto* source = add<ConstantSource> (root(), 0.4f);
    auto* output = addOutput (*source);
    output->setVolume (0.1f);   // sends tap the signal before the channel's volume

    auto& panel = *engine.mixerPanel;
    auto* bus = add<BusOut> (root());
    // Sends name a bus by this index, not by its channel id.
    bus->index = 7;
    bus->channelId = panel.addChannel ("Bus 1", Mixer::Channel::bus);
    panel.busOutputs.push_back (bus);

    MasterChannelPanel* outputStrip = nullptr;
    for (auto* strip : panel.strips)
        if (strip->id == output->channelId)
            outputStrip = strip;
    ASSERT_NE (outputStrip, nullptr);

    for (const auto& c : cases)
    {
        Track track;
        for (auto amount : c.amounts)
            ASSERT_TRUE (track.addSend (7, amount));
        track.addSend (99, 1.0f);   // no bus has index 99: skipped
        // The engine gets from the output to its sends through the strip with the output's channel
        // id and the track set on that strip.
        outputStrip->setTrack (&track);

        juce::AudioBuffer<float> block (2, 256);
        block.clear();
        runBlock (block);

        // The bus starts afresh with each block: the second case expects 0.3, not 0.3 on top of
        // the 0.2 before. First frame left and last frame right cover both ends and both channels.
        EXPECT_NEAR (bus->mixBuffer.getSample (0, 0), c.expectedBusLevel, 1.0e-6f);
        EXPECT_NEAR (bus->mixBuffer.getSample (1, 255), c.expectedBusLevel, 1.0e-6f);
        // The track ends with this pass of the loop, so the strip must let go of its pointer
        // first.
        outputStrip->setTrack (nullptr);
    }
}

TEST_F (AudioEngineTest, APausedEditorKeepsBlocksOutOfTheGraphWithoutStallingTheCallback)
{
    add<RecordingModule> (root(), "probe", log);
    editor.setRunning (true);  // an editor starts out not having paused anything
    editor.setRunning (false);

    // The callback runs on its own thread, as the device's does, and must
    // come back while the editor stays paused.
    juce::AudioBuffer<float> block (2, 256);
    block.clear();
    block.setSample (0, 10, 0.9f);
    std::atomic<bool> returned { false };
    std::thread device ([&] { runBlock (block); returned = true; });

    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) (5000 * wirebank::test::timeScale);

    while (! returned && juce::Time::getMillisecondCounter() < deadline)
        std::this_thread::yield();

    // Not an ASSERT, which would leave the test before join(); destroying a thread that is still
    // joinable ends the program.
    EXPECT_TRUE (returned.load());
    device.join();
    EXPECT_TRUE (log.order.isEmpty());
    EXPECT_EQ (block.getMagnitude (0, 256), 0.0f);

    editor.setRunning (true);
    // The probe runs as soon as the editor resumes, so it was the pause that kept it out.
    runBlock (block);
    EXPECT_EQ (log.order.size(), 1);
}
