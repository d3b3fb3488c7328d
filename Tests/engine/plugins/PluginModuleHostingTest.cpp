/*
 * Hosts real fixture plug-ins in PluginModule and checks what goes in and what comes out. Each
 * test gets a JACK server with an open device and a temporary home with bundles and descriptions,
 * because selectPlugin() needs a description to find a plug-in and a device to load it. Blocks are
 * run by calling process() by hand: levels are read from the output pins, and what the plug-in
 * itself noticed from its saved state. The later tests follow the plug-in's window, whose closing
 * can take further rounds of the message loop.
 */
#include "FixturePlugins.h"

#include "engine/PluginDescriptionFolder.h"
#include "engine/PluginInstanceRelease.h"
#include "engine/PluginManager.h"
#include "engine/PluginModule.h"
#include "engine/PluginValidationCache.h"
#include "graph/Connection.h"
#include "graph/Event.h"
#include "graph/Pin.h"
#include "graph/PrefabFactory.h"
#include "project/AudioManager.h"
#include "project/Project.h"
#include "ui/arrangement/TrackNavigator.h"
#include "ui/main/NewProject.h"
#include "ui/patch/EditorCommands.h"
#include "ui/patch/SynthEditor.h"

#include "Support/JackDeviceOpening.h"
#include "Support/JackServer.h"
#include "Support/TemporaryHome.h"
#include "Support/SanitizerBuild.h"

#include <gtest/gtest.h>
#include "Support/TestArtifacts.h"

namespace
{
    /** Collects the lines written to juce::Logger while it is alive. */
    struct CapturedLog : public juce::Logger
    {
        CapturedLog()  { juce::Logger::setCurrentLogger (this); }
        // JUCE keeps a bare pointer to the current logger, so it has to be taken back before this
        // object goes.
        ~CapturedLog() override { juce::Logger::setCurrentLogger (nullptr); }
        void logMessage (const juce::String& message) override { lines.add (message); }
        juce::StringArray lines;
    };

    /** A module whose two audio outputs hold constant levels. */
    struct ConstantSource : public Module
    {
        // Makes one output pin per level, so a single level gives a single pin. The buffers are
        // filled once, here; the tests never run the source, and its levels hold for however many
        // blocks the hosting module reads.
        explicit ConstantSource (std::initializer_list<float> levels) : Module ("Source")
        {
            for (auto level : levels)
            {
                auto* pin = new Pin (Terminal::AUDIO);
                for (int channel = 0; channel < pin->buffer->getNumChannels(); ++channel)
                    juce::FloatVectorOperations::fill (pin->buffer->getWritePointer (channel), level, pin->buffer->getNumSamples());
                addPin (Terminal::OUT, pin);
            }
        }
    };

    /** The plug-in's own state block inside the module's state: JUCE's VST3
        host wraps it as Base64 in an "IComponent" element. */
    juce::MemoryBlock pluginOwnState (PluginModule& module)
    {
        // Two encodings lie around the plug-in's bytes: standard Base64 around the whole state,
        // and inside the element the text form of JUCE's MemoryBlock, which differs from it and
        // needs fromBase64Encoding(). If the state is no XML or has no such element, the result is
        // an empty block.
        juce::MemoryOutputStream decoded;
        juce::Base64::convertFromBase64 (decoded, module.getPluginState());
        const auto xml = juce::AudioProcessor::getXmlFromBinary (decoded.getData(), (int) decoded.getDataSize());
        juce::MemoryBlock own;
        if (xml != nullptr)
            if (auto* component = xml->getChildByName ("IComponent"))
                own.fromBase64Encoding (component->getAllSubText());
        return own;
    }

    // The side-chain fixtures write what they have received as "key=value" lines into their state,
    // so asking for the state shows what reached them. The result is a snapshot: after another
    // block it has to be fetched again. A missing key reads as an empty string, which matches none
    // of the expected numbers.
    juce::StringPairArray seenBy (PluginModule& module)
    {
        const auto own = pluginOwnState (module);
        juce::StringPairArray seen;
        for (const auto& line : juce::StringArray::fromLines (juce::String::fromUTF8 (static_cast<const char*> (own.getData()), (int) own.getSize())))
            if (line.contains ("="))
                seen.set (line.upToFirstOccurrenceOf ("=", false, false), line.fromFirstOccurrenceOf ("=", false, false));
        return seen;
    }

    // The absolute peak of the first channel, so the sign is lost: a source at -0.125 is checked
    // as 0.125. The default length is one whole block of the modules made here.
    float outputLevel (PluginModule& module, int pin, int frames = 512)
    {
        return module.pins[(size_t) pin]->buffer->getMagnitude (0, 0, frames);
    }

    /** A JACK dummy server with JUCE's JACK device open on it, a home with the
        fixtures installed and their descriptions written as a scan would. */
    class PluginHosting : public TemporaryHomeTest
    {
    protected:
        void SetUp() override
        {
            ASSERT_TRUE (server.isRunning()) << server.getLog();
            ASSERT_EQ (wirebank::test::openJackDevice (deviceManager, 0, 2), "JACK");
            AudioManager::getInstance()->setDeviceManager (&deviceManager);

            const auto vst3 = FixturePlugins::install (home(), { FixturePlugins::gain, FixturePlugins::badState,
                                                                 FixturePlugins::sidechainMono, FixturePlugins::sidechainStereo });
            FixturePlugins::install (home(), { FixturePlugins::crash, FixturePlugins::hang });
            juce::Array<juce::PluginDescription> descriptions;
            juce::VST3PluginFormat vst3Format;
            for (const auto& path : vst3)
                descriptions.add (FixturePlugins::describe (vst3Format, path));

            // The misbehaving ones only as LV2 (a VST3 scan would make them).
            juce::LV2PluginFormat lv2Format;
            descriptions.add (FixturePlugins::describe (lv2Format, FixturePlugins::crash.lv2Uri));
            descriptions.add (FixturePlugins::describe (lv2Format, FixturePlugins::hang.lv2Uri));
            ASSERT_TRUE (PluginDescriptionFolder::write (PluginDescriptionFolder::getFolder(), descriptions).wasOk());
        }

        // Undoes what outlives a test: the static time limit, AudioManager's pointer to this
        // fixture's device manager, and the shared PluginManager, so that no names from this
        // temporary home carry over into the next one.
        void TearDown() override
        {
            PluginModule::validationTimeLimitMs = 30000;
            AudioManager::getInstance()->setDeviceManager (nullptr);
            deviceManager.closeAudioDevice();
            PluginManager::deleteInstance();
        }

        // Pins 0 and 1 take the main input, 2 and 3 give the output, and side-chain pins start at
        // 5; the tests rely on these numbers. The rate and block size match the JACK server.
        static std::unique_ptr<PluginModule> makeModule()
        {
            auto module = std::make_unique<PluginModule> (44100.0, 512);
            module->configurePins();
            return module;
        }

        // The split text has one element more than there are entries, hence the subtraction.
        // Without a file the result is -1, not 0, so call it after a validation.
        static int validationLines()
        {
            return juce::StringArray::fromLines (PluginValidationCache::getFile().loadFileAsString()).size() - 1;
        }

        // Members are built in this order and destroyed in reverse: the server is up before the
        // device manager exists and stops after it is gone.
        ScopedJackServer server { 44100, 512 };
        FixturePlugins::UseBuiltApplicationAsWorker useApplication;
        juce::AudioDeviceManager deviceManager;
        CapturedLog log;
    };

    const juce::String gainName = "Wirebank Fixture Gain";
}

TEST_F (PluginHosting, ValidatesOnceAndRendersThroughTheGraphTwelveDecibelsUp)
{
    auto module = makeModule();
    ASSERT_TRUE (module->selectPlugin (gainName));
    ASSERT_NE (module->instance, nullptr);
    EXPECT_EQ (module->getPluginName(), gainName);
    EXPECT_EQ (validationLines(), 1);

    // A second module of the same plug-in build is not validated again.
    auto second = makeModule();
    ASSERT_TRUE (second->selectPlugin (gainName));
    EXPECT_EQ (validationLines(), 1);
    EXPECT_TRUE (PluginValidationCache::contains (PluginValidationCache::keyFor (module->instance->getPluginDescription())));

    ConstantSource source { 0.25f, -0.125f };
    module->pins[0]->connections.push_back (source.pins[0]);
    module->pins[1]->connections.push_back (source.pins[1]);

    for (int block = 0; block < 8; ++block)
        module->process();

    // 12 dB is a factor of about 3.981, so 0.25 comes out near 0.995 and 0.125 near 0.498.
    EXPECT_NEAR (outputLevel (*module, 2), 0.25f * PluginModule::graphOutputGain, 1.0e-4f);
    EXPECT_NEAR (outputLevel (*module, 3), 0.125f * PluginModule::graphOutputGain, 1.0e-4f);
    EXPECT_NEAR (PluginModule::graphOutputGain, juce::Decibels::decibelsToGain (12.0f), 1.0e-5f);

    // Driven by the export: +6 dB, and the graph's own call does nothing.
    module->externallyDriven = true;
    juce::MidiBuffer none;
    // Passing a MIDI buffer marks the call as the export's. Its 6 dB, a factor of about 1.995,
    // brings 0.25 to about 0.499.
    module->process (&none);
    EXPECT_NEAR (outputLevel (*module, 2), 0.25f * PluginModule::drivenOutputGain, 1.0e-4f);
    // Cleared by hand, so that silence after the graph's call proves that the call wrote nothing.
    module->pins[2]->buffer->clear();
    module->process();
    EXPECT_EQ (outputLevel (*module, 2), 0.0f);
    module->externallyDriven = false;

    // Only "L" connected: the plug-in gets no input at all.
    module->pins[1]->connections.clear();
    for (int block = 0; block < 8; ++block)
        module->process();
    EXPECT_EQ (outputLevel (*module, 2), 0.0f);
}

TEST_F (PluginHosting, SideChainBusesBecomePinsThatReachThePlugin)
{
    // A side-chain pin adds 20 to the height: 5 pins give 140, 6 give 160 and 7 give 180. A null
    // name means the plug-in has no such pin.
    const struct { const char* name; int pins; int height; const char* first; const char* second; } cases[] {
        { "Wirebank Fixture Sidechain Mono", 6, 160, "SC", nullptr },
        { "Wirebank Fixture Sidechain Stereo", 7, 180, "SC L", "SC R" },
        { "Wirebank Fixture Gain", 5, 140, nullptr, nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto module = makeModule();
        ASSERT_TRUE (module->selectPlugin (c.name));
        ASSERT_EQ ((int) module->pins.size(), c.pins);
        EXPECT_EQ (module->getHeight(), c.height);

        if (c.first == nullptr)
            continue;

        EXPECT_EQ (module->pins[5]->name, c.first);
        ConstantSource main { 0.2f, 0.2f };
        ConstantSource key { 0.1f, 0.05f };
        module->pins[0]->connections.push_back (main.pins[0]);
        module->pins[1]->connections.push_back (main.pins[1]);
        module->pins[5]->connections.push_back (key.pins[0]);
        if (c.second != nullptr)
        {
            EXPECT_EQ (module->pins[6]->name, c.second);
            module->pins[6]->connections.push_back (key.pins[1]);
        }

        module->process();
        // The fixture adds the key to the main input: 0.2 + 0.1 = 0.3 on the left. On the right
        // the mono key arrives again, 0.3, while the stereo one brings its second channel, 0.2 +
        // 0.05 = 0.25. Times 3.981 the left comes to about 1.19, above full scale, so the output
        // must not be clipped.
        EXPECT_NEAR (outputLevel (*module, 2), 0.3f * PluginModule::graphOutputGain, 1.0e-4f);
        EXPECT_NEAR (outputLevel (*module, 3), (c.second != nullptr ? 0.25f : 0.3f) * PluginModule::graphOutputGain, 1.0e-4f);
    }
}

TEST_F (PluginHosting, MidiFromTheGatePinArrivesAtTheStartOfTheNextBlock)
{
    auto module = makeModule();
    ASSERT_TRUE (module->selectPlugin ("Wirebank Fixture Sidechain Stereo"));

    // Two real note-ons with a note-on of velocity 0 between them, which by MIDI convention means
    // note-off.
    for (const auto& message : { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100),
                                 juce::MidiMessage::noteOn (1, 60, (juce::uint8) 0),
                                 juce::MidiMessage::noteOn (2, 62, (juce::uint8) 90) })
    {
        auto* event = new Event();
        event->type = Event::NOTE;
        event->message = message;
        // 300 would fall inside the 512-sample block. The events must come at its start all the
        // same, and lateEvents has to stay 0.
        event->message.setTimeStamp (300);
        module->eventReceived (event);
    }

    // The export's own MIDI leaves the queue for the graph.
    juce::MidiBuffer exportMidi;
    module->process (&exportMidi);
    EXPECT_EQ (seenBy (*module)["noteOns"], juce::String ("0"));

    module->process();
    const auto seen = seenBy (*module);
    // Two of the three count as note-ons; the one with velocity 0 must arrive as a true note-off.
    // The last note being 62 shows that the order held.
    EXPECT_EQ (seen["noteOns"], juce::String ("2"));
    EXPECT_EQ (seen["noteOffs"], juce::String ("1"));
    EXPECT_EQ (seen["zeroVelocityNoteOns"], juce::String ("0"));
    EXPECT_EQ (seen["lateEvents"], juce::String ("0"));
    EXPECT_EQ (seen["lastNote"], juce::String ("62"));

    module->process();
    EXPECT_EQ (seenBy (*module)["noteOns"], juce::String ("2"));  // delivered once
}

TEST_F (PluginHosting, ThePlayHeadReportsThePositionTempoAndTransport)
{
    auto module = makeModule();
    ASSERT_TRUE (module->selectPlugin ("Wirebank Fixture Sidechain Mono"));
    Project::getInstance()->setTempo (120.0f);

    module->pendingPosition = 44100;
    module->playHead.playing = true;
    module->process();
    auto seen = seenBy (*module);
    EXPECT_EQ (seen["timeInSamples"], juce::String ("44100"));
    EXPECT_EQ (seen["bpm"].getDoubleValue(), 120.0);
    // Sample 44100 at 44100 Hz is one second, and at 120 beats per minute that makes two quarter
    // notes.
    EXPECT_NEAR (seen["ppq"].getDoubleValue(), 2.0, 1.0e-9);
    EXPECT_EQ (seen["playing"], juce::String ("1"));

    module->process();
    EXPECT_EQ (seenBy (*module)["timeInSamples"], juce::String ("44612"));

    // A strip insert reports the strip's position and leaves the module's own.
    juce::AudioBuffer<float> strip (2, 256);
    strip.clear();
    // Position and transport state come with the call, so the plug-in hears "stopped" although the
    // module's own play head is still playing.
    module->processBuffer (strip, 88200, false, false);
    seen = seenBy (*module);
    EXPECT_EQ (seen["timeInSamples"], juce::String ("88200"));
    EXPECT_EQ (seen["playing"], juce::String ("0"));
    // Two graph blocks moved it, 44100 + 2 * 512 = 45124; the 256 samples of the strip do not
    // count.
    EXPECT_EQ (module->playPosition.load(), 45124);

    module->playHead.playing = false;
    // process() answers the request and clears the flag; the position stays where playback left
    // it.
    module->resetRequest = true;
    module->process();
    EXPECT_FALSE (module->resetRequest.load());
    EXPECT_EQ (seenBy (*module)["timeInSamples"], juce::String ("45124"));  // not advanced while stopped
}

// A seek while stopped (a right click on the ruler or a lane, the piano
// roll's position) reaches the hosted plug-ins of the patch's top level:
// their play head stands at the new place before playback starts.
TEST_F (PluginHosting, ASeekWhileStoppedMovesTheHostedPluginsPlayHead)
{
    SynthEditor editor (44100.0, 512);
    auto* module = dynamic_cast<PluginModule*> (PrefabFactory::getInstance()->getPrefab (79, 44100.0f, 512));
    ASSERT_NE (module, nullptr);
    editor.root->modules->push_back (module);
    ASSERT_TRUE (module->selectPlugin ("Wirebank Fixture Sidechain Mono"));

    TrackNavigator navigator;
    navigator.patchEditor = &editor;
    navigator.setZoom (40.0f);

    // The second place lies before the first, so a jump backwards is covered too. With 40 pixels
    // per second from 140 on, the calls pass 220 and 160.
    for (const double seconds : { 2.0, 0.5 })
    {
        SCOPED_TRACE (seconds);
        navigator.movePositionTo (140 + (int) (40.0 * seconds));
        ASSERT_FALSE (navigator.isPlaying());
        // A play head that never moved could stand at 0, so a position of 0 would prove nothing
        // below.
        ASSERT_GT (navigator.getSamplePosition(), 0);

        module->process();
        const auto seen = seenBy (*module);
        EXPECT_EQ (seen["timeInSamples"], juce::String (navigator.getSamplePosition()));
        EXPECT_EQ (seen["playing"], juce::String ("0"));
    }

    navigator.patchEditor = nullptr;
}

TEST_F (PluginHosting, StateTravelsThroughASavedPatch)
{
    const auto patchFile = home().getChildFile ("gain.wrk");
    {
        // This scope ends before the patch is opened again, so the first editor is gone and the
        // gain found at the end comes from the file.
        SynthEditor editor (44100.0, 512);
        auto* module = dynamic_cast<PluginModule*> (PrefabFactory::getInstance()->getPrefab (79, 44100.0f, 512));
        ASSERT_NE (module, nullptr);
        editor.root->modules->push_back (module);
        ASSERT_TRUE (module->selectPlugin (gainName));
        auto* gain = FixturePlugins::findGain (*module->instance);
        ASSERT_NE (gain, nullptr);
        gain->setValueNotifyingHost (0.25f);
        ASSERT_TRUE (editor.saveFile (patchFile).wasOk());
    }

    SynthEditor reopened (44100.0, 512);
    ASSERT_TRUE (reopened.openFile (patchFile).wasOk());
    ASSERT_EQ (reopened.root->modules->size(), 1u);
    auto* module = dynamic_cast<PluginModule*> (reopened.root->modules->front());
    ASSERT_NE (module, nullptr);
    // Nothing selects a plug-in here: opening the patch has to load it before the stored state can
    // reach it.
    ASSERT_NE (module->instance, nullptr);
    EXPECT_NEAR (FixturePlugins::findGain (*module->instance)->getValue(), 0.25f, 1.0e-4f);
}

TEST_F (PluginHosting, AStateThePluginThrowsOnIsLoggedAndTheCallReturns)
{
    auto module = makeModule();
    ASSERT_TRUE (module->selectPlugin ("Wirebank Fixture Bad State"));

    // Arbitrary bytes, zeros and high bytes among them, survive the Base64 text.
    const auto state = pluginOwnState (*module);
    ASSERT_GE (state.getSize(), 256u);
    // The state starts with the values 255 down to 0, so each byte value passes through the
    // encoding at least once.
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ (static_cast<const juce::uint8*> (state.getData())[i], 255 - i) << i;

    // The plug-in gets its own state back and throws. setPluginState() catches that, reports false
    // and puts the exception's text into the log; contains() wants the whole line to match.
    EXPECT_FALSE (module->setPluginState (module->getPluginState()));
    EXPECT_TRUE (log.lines.contains ("PluginModule::setPluginState: Wirebank Fixture Bad State threw during restore: fixture state refused"))
        << log.lines.joinIntoString ("\n");
}

TEST_F (PluginHosting, WithoutDeviceOrDescriptionTheNameAndStateAreKept)
{
    auto module = makeModule();
    // The choice fails but its name stays, so the module still knows which plug-in was asked for.
    EXPECT_FALSE (module->selectPlugin ("Not Installed"));
    EXPECT_EQ (module->getPluginName(), "Not Installed");
    EXPECT_EQ (module->instance, nullptr);

    AudioManager::getInstance()->setDeviceManager (nullptr);
    deviceManager.closeAudioDevice();

    auto silent = makeModule();
    EXPECT_FALSE (silent->selectPlugin (gainName));
    EXPECT_EQ (silent->getPluginName(), gainName);
    EXPECT_EQ (silent->instance, nullptr);
    EXPECT_FALSE (PluginValidationCache::getFile().exists()) << "nothing is validated without a device";
    ASSERT_TRUE (silent->setPluginState ("AAECAw=="));
    EXPECT_EQ (silent->getPluginState(), "AAECAw==");

    // Without an instance nothing is processed or changed.
    juce::AudioBuffer<float> strip (2, 64);
    strip.clear();
    strip.setSample (0, 0, 0.5f);
    silent->processBuffer (strip, 0, true, false);
    EXPECT_EQ (strip.getSample (0, 0), 0.5f);
}

TEST_F (PluginHosting, APluginThatCrashesOrHangsInItsTestRunIsRefusedWithAMessage)
{
    // The hanging plug-in is stopped by this limit, so a short one keeps the wait short;
    // TearDown() puts the usual value back.
    PluginModule::validationTimeLimitMs = 1500;

    for (const auto* name : { "Wirebank Fixture Crash", "Wirebank Fixture Hang" })
    {
        SCOPED_TRACE (name);
        auto module = makeModule();
        // Gives the module a plug-in that the refusal must leave in place. Its validation adds one
        // entry in the first pass and is found in the cache in the second.
        ASSERT_TRUE (module->selectPlugin (gainName));

        const auto childrenBefore = FixturePlugins::countChildProcesses();
        // Makes sure the refusal comes from the test run and not from a missing description.
        ASSERT_TRUE (PluginDescriptionFolder::getFolder().getChildFile (name).existsAsFile());
        EXPECT_FALSE (module->selectPlugin (name));
        EXPECT_EQ (module->getPluginName(), gainName) << "the module stays as it was";
        ASSERT_NE (module->instance, nullptr);
        // A refused plug-in leaves no entry, so the count stays at the gain's one.
        EXPECT_EQ (validationLines(), 1);
        EXPECT_EQ (FixturePlugins::countChildProcesses(), childrenBefore) << "no worker is left";

        // selectPlugin() returns while its message box is still open, so the box is looked for
        // among the top-level windows.
        juce::AlertWindow* box = nullptr;
        for (int i = juce::TopLevelWindow::getNumTopLevelWindows(); --i >= 0;)
            if (auto* alert = dynamic_cast<juce::AlertWindow*> (juce::TopLevelWindow::getTopLevelWindow (i)))
                box = alert;

        ASSERT_NE (box, nullptr);
        EXPECT_EQ (box->getName(), "Plugin abgelehnt");
        // The box's accessible description is its title, ". " and its message.
        EXPECT_EQ (box->getDescription(), "Plugin abgelehnt. \"" + juce::String (name) + "\" wurde NICHT geladen.\n\n"
                                      "Das Plugin ist beim Sandbox-Test abgestuerzt oder haengen geblieben.");
        // The box has to go before the next pass, whose search could find it again.
        box->exitModalState (0);
        delete box;
    }
}

TEST_F (PluginHosting, AnotherPluginReplacesTheHostedOneAndItsSideChainPins)
{
    SynthEditor editor (44100.0, 512);
    auto* module = dynamic_cast<PluginModule*> (PrefabFactory::getInstance()->getPrefab (79, 44100.0f, 512));
    auto* source = new ConstantSource { 0.1f };
    editor.root->modules->push_back (source);
    editor.root->modules->push_back (module);

    ASSERT_TRUE (module->selectPlugin ("Wirebank Fixture Sidechain Stereo"));
    // A cable is recorded twice: in the input pin's list, which the audio follows, and as a
    // Connection in the patch.
    module->pins[5]->connections.push_back (source->pins[0]);
    editor.root->connections->push_back (new Connection (source, source->pins[0], module, module->pins[5]));

    module->openPluginWindow();  // the probe has no editor: no window
    EXPECT_EQ (module->getPluginWindow(), nullptr);

    ASSERT_TRUE (module->selectPlugin ("Wirebank Fixture Sidechain Mono"));
    EXPECT_EQ (module->pins.size(), 6u);
    EXPECT_EQ (module->pins[5]->name, "SC");
    // There is a pin 5 again, but the cable belonged to the old one and must not move over to its
    // successor.
    EXPECT_TRUE (editor.root->connections->empty()) << "the cable to the vanished pin went with it";

    ASSERT_TRUE (module->selectPlugin (gainName));
    module->openPluginWindow();
    ASSERT_NE (module->getPluginWindow(), nullptr);
    EXPECT_EQ (module->pins.size(), 5u);
    EXPECT_EQ (module->getHeight(), 140);
    EXPECT_EQ (module->getPluginName(), gainName);
    EXPECT_EQ (module->instance->getPluginDescription().name, gainName);

    // A new choice closes the editor of the plug-in it replaces.
    ASSERT_TRUE (module->selectPlugin ("Wirebank Fixture Sidechain Mono"));
    EXPECT_EQ (module->getPluginWindow(), nullptr);
}

TEST_F (PluginHosting, TheEditorOpensInAWindowOfItsOwnOnceAndAgainAfterClosing)
{
    auto module = makeModule();
    module->openPluginWindow();  // nothing hosted: no window
    EXPECT_EQ (module->getPluginWindow(), nullptr);

    ASSERT_TRUE (module->selectPlugin (gainName));
    module->openPluginWindow();
    auto* window = module->getPluginWindow();
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getName(), gainName);
    EXPECT_TRUE (window->isVisible());
    EXPECT_TRUE (window->isAlwaysOnTop());
    auto* editor = window->getContentComponent();
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor, module->instance->getActiveEditor());

    // Gives the window time to paint before it is captured; the picture is saved for a look by eye
    // and not checked.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
    const auto image = window->createComponentSnapshot (window->getLocalBounds(), true, 1.0f);
    const auto file = getTestArtifactsFolder().getChildFile ("plugin-editor-window.png");
    file.getParentDirectory().createDirectory();
    // FileOutputStream appends to an existing file, so an old picture has to go first.
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (image, out);

    // Opening again brings the same window to the front.
    window->setVisible (false);
    module->openPluginWindow();
    EXPECT_EQ (module->getPluginWindow(), window);
    EXPECT_TRUE (window->isVisible());

    // The close button lets the window and the editor go; the next call builds anew.
    window->closeButtonPressed();
    // Closing may finish on a later round of the message loop, so the loop runs before the checks.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    EXPECT_EQ (module->getPluginWindow(), nullptr);
    EXPECT_EQ (module->instance->getActiveEditor(), nullptr);

    module->openPluginWindow();
    ASSERT_NE (module->getPluginWindow(), nullptr);
    EXPECT_NE (module->instance->getActiveEditor(), nullptr);
}

TEST_F (PluginHosting, EveryPathThatReplacesThePatchClosesAnOpenEditorOnlyFromALaterRound)
{
    // Any of these may follow a question box or a file chooser in the same
    // round of the event loop, which leaves that round calling descriptor
    // callbacks it collected before: no editor may take its descriptors off
    // the loop in it, and no instance may go before its editor's round ended.
    const auto project = home().getChildFile ("Songs/other.wrk");
    ASSERT_TRUE (project.getParentDirectory().createDirectory());
    ASSERT_TRUE (project.replaceWithText ("<Module name=\"Root\"/>"));

    const struct { const char* path; std::function<void (SynthEditor&)> replace; } cases[] {
        { "File > New", [] (SynthEditor& e) { EditorCommands::newProjectCommand (e); } },
        { "a new project from the quick-start screen", [] (SynthEditor& e) { NewProject::start (e, nullptr); } },
        { "File > Load, Open Recent, a script's or the console's load", [&project] (SynthEditor& e) { e.openFile (project); } },
        { "an example patch", [] (SynthEditor& e)
          {
              e.cleanUp();
              e.newFile();
              e.loadFromString ("<Module name=\"Root\"/>");
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.path);
        PluginInstanceRelease::releaseAll();   // what earlier tests left for later rounds
        SynthEditor editor (44100.0, 512);
        // Answers yes to discarding the patch, so no question box waits for a click.
        editor.askToDiscard = [] { return true; };
        auto* module = dynamic_cast<PluginModule*> (PrefabFactory::getInstance()->getPrefab (79, 44100.0f, 512));
        ASSERT_NE (module, nullptr);
        editor.root->modules->push_back (module);
        ASSERT_TRUE (module->selectPlugin (gainName));
        module->openPluginWindow();
        // Turns null by itself when the window is deleted, which a plain pointer could not show.
        const juce::Component::SafePointer<juce::Component> window (module->getPluginWindow());
        ASSERT_NE (window, nullptr);

        // Replaces the patch that holds the module, so the module must not be used from here on.
        c.replace (editor);

        EXPECT_NE (window, nullptr) << "the editor closed in the round that replaced the patch";
        if (window != nullptr)
        {
            EXPECT_FALSE (window->isVisible());
        }
        // Still in the same round: the window is hidden but exists, and the one instance is held
        // until its editor has gone.
        EXPECT_EQ (PluginInstanceRelease::getNumHeld(), 1) << "the instance went before its editor";

        // Two later rounds; a loaded machine may take a while to get there.
        for (int waited = 0; waited < 5000 * wirebank::test::timeScale && (PluginInstanceRelease::getNumClosingEditors() > 0
                                               || PluginInstanceRelease::getNumHeld() > 0); waited += 20)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (20);

        // The wait gives up after 5000 ms at a time scale of 1, in steps of 20 ms, and stops early
        // once both counts are 0.
        EXPECT_EQ (window, nullptr) << "the editor never closed";
        EXPECT_EQ (PluginInstanceRelease::getNumHeld(), 0);
        EXPECT_EQ (PluginInstanceRelease::getNumClosingEditors(), 0);
    }
}
