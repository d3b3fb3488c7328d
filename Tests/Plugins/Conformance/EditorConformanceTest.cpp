#include "Plugins/AllPlugins/PluginRegistry.h"
#include "Plugins/Conformance/HostWindowCapture.h"
#include "Plugins/Effects/EditorSnapshot.h"
#include "Support/ComponentSearch.h"
#include "Support/HostedPluginFormats.h"
#include "Support/MessageLoop.h"
#include "Support/PrivateXDisplay.h"
#include "Support/SanitizerBuild.h"
#include "Support/TemporaryHome.h"
#include "Support/TestArtifacts.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <tuple>
#include <vector>

// Every plug-in's editor as a host opens it, through the built VST3 and LV2
// bundles under Xvfb: it opens at its own size, draws into the host's window,
// keeps its size when it is not resizable, and closes and opens again while
// the audio thread goes on processing.

namespace
{
    // What the editor drew is read back from the X server, which keeps what a
    // window shows only while nothing covers it: the editors open on a display
    // of this program's own, where no other test's window comes and goes.
    [[maybe_unused]] const auto* const privateDisplay = ::testing::AddGlobalTestEnvironment (new PrivateXDisplay);

    struct EditorRow
    {
        const char* name;
        juce::String vst3Bundle, lv2Bundle, lv2Uri;
        int width, height;
        bool resizable;
        const char* seededFolder;   ///< below HOME: where opening the editor may store factory files; null: nowhere
    };

    // Rows name the built bundles by the plug-in's target name.
    #define WIREBANK_EDITOR_ROW(target, name, width, height, resizable, seededFolder) \
        EditorRow { name, target##_VST3_BUNDLE, target##_LV2_BUNDLE, target##_LV2_URI, width, height, resizable, seededFolder }

    const std::vector<EditorRow>& editorRows()
    {
        static const std::vector<EditorRow> rows {
            WIREBANK_EDITOR_ROW (BX1, "BX-1", 980, 620, false, nullptr),
            WIREBANK_EDITOR_ROW (CG1, "CG-1", 940, 560, false, ".config/CG-1/"),
            WIREBANK_EDITOR_ROW (DY1, "DY-1", 880, 480, false, nullptr),
            WIREBANK_EDITOR_ROW (EK1, "EK-1", 940, 580, false, ".config/EK-1/"),
            WIREBANK_EDITOR_ROW (HOL1, "HOL-1", 1040, 680, false, nullptr),
            WIREBANK_EDITOR_ROW (JT1, "JT-1", 820, 560, false, nullptr),
            WIREBANK_EDITOR_ROW (LO1, "LO-1", 1080, 720, false, nullptr),
            WIREBANK_EDITOR_ROW (MZ1, "MZ-1", 1000, 620, false, nullptr),
            WIREBANK_EDITOR_ROW (NB1, "NB-1", 1180, 930, false, nullptr),
            WIREBANK_EDITOR_ROW (OV1, "OV-1", 1100, 760, false, nullptr),
            WIREBANK_EDITOR_ROW (PQ1, "PQ-1", 1180, 980, false, nullptr),
            WIREBANK_EDITOR_ROW (QZ1, "QZ-1", 880, 560, false, nullptr),
            WIREBANK_EDITOR_ROW (RIF1, "RIF-1", 920, 696, false, ".config/RIF-1/"),
            WIREBANK_EDITOR_ROW (SW1, "SW-1", 880, 560, false, nullptr),
            WIREBANK_EDITOR_ROW (TK1, "TK-1", 1080, 660, false, nullptr),
            WIREBANK_EDITOR_ROW (TN1, "TN-1", 1040, 660, false, nullptr),
            WIREBANK_EDITOR_ROW (ZR1, "ZR-1", 1020, 640, false, nullptr),
        };
        return rows;
    }

    #undef WIREBANK_EDITOR_ROW

    constexpr const char* formatNames[] { "VST3", "LV2" };
    using EditorCase = std::tuple<EditorRow, int>;

    // Names the case in test output instead of dumping its bytes.
    [[maybe_unused]] void PrintTo (const EditorRow& row, std::ostream* out) { *out << row.name; }

    /** Feeds the plug-in noise and a chord, block after block, on a thread of
        its own as a host's audio thread does, counting the blocks and any
        sample that is not finite. */
    class AudioThread
    {
    public:
        explicit AudioThread (juce::AudioPluginInstance& pluginToRun) : plugin (pluginToRun)
        {
            plugin.prepareToPlay (48000.0, blockSize);
            thread = std::thread ([this] { run(); });
        }

        ~AudioThread()
        {
            running = false;
            thread.join();
            plugin.releaseResources();
        }

        int blocksDone() const noexcept { return blocks.load(); }
        int nonFiniteSamples() const noexcept { return nonFinite.load(); }

    private:
        void run()
        {
            juce::AudioBuffer<float> buffer (juce::jmax (1, plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels()), blockSize);
            juce::Random noise (37);
            for (int block = 0; running; ++block)
            {
                for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
                    for (int i = 0; i < blockSize; ++i)
                        buffer.setSample (channel, i, channel < plugin.getTotalNumInputChannels() ? 0.5f * (noise.nextFloat() - 0.5f) : 0.0f);

                juce::MidiBuffer midi;
                for (const auto note : { 36, 38, 42, 60, 64, 67 })
                {
                    if (block % 100 == 0)
                        midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), note % 7);
                    if (block % 100 == 60)
                        midi.addEvent (juce::MidiMessage::noteOff (1, note), 0);
                }

                plugin.processBlock (buffer, midi);
                for (int channel = 0; channel < plugin.getTotalNumOutputChannels(); ++channel)
                    for (int i = 0; i < blockSize; ++i)
                        if (! std::isfinite (buffer.getSample (channel, i)))
                            ++nonFinite;
                ++blocks;
                // About twice real time, as a device would call it, not a busy loop that starves the editor.
                std::this_thread::sleep_for (std::chrono::milliseconds (5));
            }
        }

        static constexpr int blockSize = 512;
        juce::AudioPluginInstance& plugin;
        std::atomic<bool> running { true };
        std::atomic<int> blocks { 0 }, nonFinite { 0 };
        std::thread thread;
    };
}

class EditorConformance : public ::testing::TestWithParam<EditorCase>
{
protected:
    const EditorRow& row() const { return std::get<0> (GetParam()); }
    const char* formatName() const { return formatNames[std::get<1> (GetParam())]; }
    bool isVst3() const { return std::get<1> (GetParam()) == 0; }

    void SetUp() override
    {
        plugin = load();
        ASSERT_NE (plugin, nullptr) << "could not load " << row().name << " as " << formatName();
    }

    std::unique_ptr<juce::AudioPluginInstance> load()
    {
        const auto formatCase = HostedPluginFormats::bothFormats (row().vst3Bundle, row().lv2Bundle, row().lv2Uri)[(size_t) std::get<1> (GetParam())];
        format = formatCase.createFormat();
        const auto identifier = formatCase.identifier (*format);
        return identifier.isEmpty() ? nullptr : HostedPluginFormats::load (*format, identifier, 48000.0, 512);
    }

    /** The plug-in's editor in a window of its own on the desktop, as a host shows it. */
    static std::unique_ptr<juce::AudioProcessorEditor> open (juce::AudioPluginInstance& hosted)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (hosted.createEditorIfNeeded());
        if (editor != nullptr)
        {
            // Shown after it is on the desktop: that is when a hosted view is embedded.
            editor->setVisible (false);
            editor->addToDesktop (0);
            editor->setVisible (true);
        }
        return editor;
    }

    /** What the window shows once the plug-in has drawn into it (fewer
        colours when it never does): its drawing arrives in messages of its own. */
    static juce::Image waitUntilDrawn (juce::AudioProcessorEditor& editor)
    {
        // A reading takes the message thread that the editor is made and drawn
        // on, and on a loaded machine it takes long: before each reading the
        // editor gets at least four times as long as the last one took, so that
        // the readings never starve what they wait for. The clock only ends a
        // wait for an editor that never draws.
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) (60000 * wirebank::test::timeScale);
        juce::uint32 lastReadingMs = 0;
        juce::Image shown;
        for (;;)
        {
            wirebank::test::runMessageLoopFor ((int) juce::jmax ((juce::uint32) 20, 4 * lastReadingMs));
            const auto readingStarted = juce::Time::getMillisecondCounter();
            shown = HostWindowCapture::capture (editor);
            lastReadingMs = juce::Time::getMillisecondCounter() - readingStarted;
            if (EditorSnapshot::countColours (shown) > drawnColours || juce::Time::getMillisecondCounter() > deadline)
                return shown;
        }
    }

    /** Lets the editor settle and checks that it drew into the host's window.
        JUCE's LV2 host runs a JUCE plug-in's view on the plug-in's own event
        loop, which draws only now and then in a test program, so there the
        check is that the view is up and survives the messages. */
    void expectDrawn (juce::AudioProcessorEditor& editor, const juce::String& when = {}) const
    {
        if (! isVst3())
        {
            wirebank::test::runMessageLoopFor (300);
            EXPECT_TRUE (editor.isShowing()) << when;
            return;
        }
        EXPECT_GT (EditorSnapshot::countColours (waitUntilDrawn (editor)), drawnColours) << when << "\n"
                                                                                      << HostWindowCapture::describeWindows (editor);
    }

    // A drawn editor shows hundreds of colours, an empty window one or two.
    static constexpr size_t drawnColours = 200;

    ScopedTemporaryHome temporaryHome;
    std::unique_ptr<juce::AudioPluginFormat> format;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
};

TEST_P (EditorConformance, OpensAtItsSizeAndDrawsIntoTheHostsWindow)
{
    ASSERT_TRUE (plugin->hasEditor());

    const auto editor = open (*plugin);
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getWidth(), row().width);
    EXPECT_EQ (editor->getHeight(), row().height);

    expectDrawn (*editor);
    if (isVst3())
    {
        const auto shown = HostWindowCapture::capture (*editor);
        EXPECT_EQ (shown.getBounds(), juce::Rectangle<int> (row().width, row().height));
        const auto fileName = juce::String (row().name) + "-VST3-hosted.png";
        EXPECT_TRUE (wirebank::test::writeImage (shown, getTestArtifactsFolder().getChildFile ("conformance").getChildFile (fileName)));
    }
}

TEST_P (EditorConformance, KeepsItsSizeUnlessItIsResizable)
{
    const auto editor = open (*plugin);
    ASSERT_NE (editor, nullptr);
    expectDrawn (*editor);

    if (! isVst3())
    {
        // The LV2 host reads it from the UI's description.
        EXPECT_EQ (editor->isResizable(), row().resizable);
        return;
    }

    // A VST3 view that cannot resize keeps its size in a larger host window.
    ASSERT_EQ (editor->getNumChildComponents(), 1) << "the embedded view";
    editor->setSize (row().width + 120, row().height + 80);
    wirebank::test::runMessageLoopFor (50);
    const auto viewSize = editor->getChildComponent (0)->getLocalBounds();
    if (row().resizable)
        EXPECT_EQ (viewSize, editor->getLocalBounds());
    else
        EXPECT_EQ (viewSize, juce::Rectangle<int> (row().width, row().height));
}

TEST_P (EditorConformance, ClosesAndOpensAgainWhileTheAudioThreadProcesses)
{
    juce::MemoryBlock restoredState;
    {
        AudioThread audio (*plugin);
        for (int round = 0; round < 2; ++round)
        {
            {
                const auto editor = open (*plugin);
                ASSERT_NE (editor, nullptr) << "round " << round;
                expectDrawn (*editor, "round " + juce::String (round));
            }
            EXPECT_EQ (plugin->getActiveEditor(), nullptr);

            // The audio thread goes on with the editor gone.
            const auto blocksAtClose = audio.blocksDone();
            EXPECT_TRUE (wirebank::test::runMessageLoopUntil ([&] { return audio.blocksDone() > blocksAtClose + 20; }, 20000))
                << "blocks processed after the close: " << audio.blocksDone() - blocksAtClose;
        }
        EXPECT_EQ (audio.nonFiniteSamples(), 0);
        restoredState = HostedPluginFormats::stateOf (*plugin);
    }

    // A state a host restores on its own thread after the close reaches no editor.
    // (JUCE's VST3 host takes the message thread's lock for it, so that thread keeps running.)
    std::atomic<bool> restored { false };
    std::thread host ([&]
    {
        plugin->setStateInformation (restoredState.getData(), (int) restoredState.getSize());
        restored = true;
    });
    const auto hostFinished = wirebank::test::runMessageLoopUntil ([&] { return restored.load(); }, 20000);
    host.join();
    ASSERT_TRUE (hostFinished);
    wirebank::test::runMessageLoopFor (100);
    const auto reopened = open (*plugin);
    ASSERT_NE (reopened, nullptr);
    expectDrawn (*reopened, "reopened");
}

TEST_P (EditorConformance, OpeningAndClosingWritesNothingButItsSeededFolder)
{
    {
        const auto editor = open (*plugin);
        ASSERT_NE (editor, nullptr);
        expectDrawn (*editor);
    }
    plugin.reset();

    // JUCE's X11 code asks gsettings for the desktop's scale, which keeps its
    // own cache; an empty ~/.config is the desktop's folder, not the plug-in's
    // (anything inside it is listed on its own line).
    const juce::String seeded (row().seededFolder);
    juce::StringArray written;
    for (const auto& path : juce::StringArray::fromLines (temporaryHome.listContents()))
        if (path.isNotEmpty() && path != ".config/" && ! path.startsWith (".cache/") && (seeded.isEmpty() || ! path.startsWith (seeded)))
            written.add (path);
    EXPECT_TRUE (written.isEmpty()) << written.joinIntoString ("\n");
}

INSTANTIATE_TEST_SUITE_P (AllPlugins, EditorConformance,
                          ::testing::Combine (::testing::ValuesIn (editorRows()), ::testing::Values (0, 1)),
                          [] (const auto& testCase)
                          {
                              return juce::String (std::get<0> (testCase.param).name).removeCharacters ("-").toStdString()
                                   + "_" + formatNames[std::get<1> (testCase.param)];
                          });

TEST (EditorConformanceTable, HasARowForEveryPlugin)
{
    juce::StringArray registered, rows;
    for (const auto& entry : PluginRegistry::all())
        registered.add (entry.name);
    for (const auto& row : editorRows())
        rows.add (row.name);
    EXPECT_EQ (rows, registered);
}
