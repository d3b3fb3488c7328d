#include "Support/ApplicationUnderX.h"
#include "Support/JackNoteProbe.h"
#include "Support/TestArtifacts.h"
#include "DesktopJourney.h"
#include "Support/SanitizerBuild.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <gtest/gtest.h>
#include <jack/jack.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <optional>

using namespace xinput;
using namespace menubar;

namespace
{
    /** A JACK client of the test that plays one sine burst into every audio
        input of another client: the singer in front of the microphone. */
    class JackTonePlayer
    {
    public:
        JackTonePlayer()
        {
            client = jack_client_open ("wirebank-singer", JackNoStartServer, nullptr);
            if (client == nullptr)
                return;

            sampleRate = jack_get_sample_rate (client);
            output = jack_port_register (client, "out", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
            jack_set_process_callback (client, processCallback, this);
            if (output == nullptr || jack_activate (client) != 0)
            {
                jack_client_close (client);
                client = nullptr;
            }
        }

        ~JackTonePlayer()
        {
            if (client != nullptr)
            {
                jack_deactivate (client);
                jack_client_close (client);
            }
        }

        bool isOpen() const noexcept { return client != nullptr; }
        double getSampleRate() const noexcept { return sampleRate; }

        /** Waits until the other client has audio inputs and connects our
            output to all of them. */
        bool singInto (const juce::String& otherClient, int timeoutMs)
        {
            const auto pattern = "^" + otherClient + ":";
            for (int waited = 0; waited < timeoutMs; waited += 100)
            {
                if (const char** ports = jack_get_ports (client, pattern.toRawUTF8(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput))
                {
                    bool connected = true;
                    for (int i = 0; ports[i] != nullptr; ++i)
                        connected = jack_connect (client, jack_port_name (output), ports[i]) == 0 && connected;
                    jack_free (ports);
                    return connected;
                }
                juce::Thread::sleep (100);
            }
            return false;
        }

        /** A burst from phase 0, starting delaySeconds after the next period. */
        void sing (double frequency, double seconds, float amplitude, double delaySeconds)
        {
            increment = (float) (2.0 * juce::MathConstants<double>::pi * frequency / sampleRate);
            level = amplitude;
            burstFrames = (int) (seconds * sampleRate);
            framesToWait = (int) (delaySeconds * sampleRate);
            finished = false;
            started = true;
        }

        bool hasFinished() const noexcept { return finished.load(); }

    private:
        static int processCallback (jack_nframes_t frames, void* self)
        {
            static_cast<JackTonePlayer*> (self)->process ((int) frames);
            return 0;
        }

        void process (int frames)
        {
            auto* out = static_cast<float*> (jack_port_get_buffer (output, (jack_nframes_t) frames));
            std::fill (out, out + frames, 0.0f);

            if (! started.load() || finished.load())
                return;

            for (int i = 0; i < frames; ++i)
            {
                if (framesToWait > 0)
                {
                    --framesToWait;
                    continue;
                }
                if (burstFrames <= 0)
                {
                    finished = true;
                    return;
                }
                out[i] = level * std::sin (phase);
                phase += increment;
                --burstFrames;
            }
        }

        jack_client_t* client = nullptr;
        jack_port_t* output = nullptr;
        double sampleRate = 0.0;
        float increment = 0.0f, level = 0.0f, phase = 0.0f;
        int burstFrames = 0, framesToWait = 0;   // read by the process thread once started is set
        std::atomic<bool> started { false }, finished { false };
    };

    // The burst is far above the metronome's clicks (800 and 1000 Hz) and is
    // found by its own frequency, so a click under it does not hide it.
    constexpr double toneFrequency = 8000.0;
    constexpr int window = 64;   // samples; Hann-windowed, the clicks leak nothing measurable

    /** The burst's level over the window starting at each sample. */
    std::vector<float> toneLevels (const float* samples, int length, double sampleRate)
    {
        std::vector<float> levels ((size_t) juce::jmax (0, length - window), 0.0f);
        std::vector<double> cosines ((size_t) window), sines ((size_t) window);
        const auto omega = 2.0 * juce::MathConstants<double>::pi * toneFrequency / sampleRate;
        double sum = 0.0;
        for (int k = 0; k < window; ++k)
        {
            const auto hann = 0.5 - 0.5 * std::cos (2.0 * juce::MathConstants<double>::pi * k / (window - 1));
            cosines[(size_t) k] = hann * std::cos (omega * k);
            sines[(size_t) k] = hann * std::sin (omega * k);
            sum += hann;
        }

        for (size_t i = 0; i < levels.size(); ++i)
        {
            double real = 0.0, imaginary = 0.0;
            for (size_t k = 0; k < (size_t) window; ++k)
            {
                real += samples[i + k] * cosines[k];
                imaginary += samples[i + k] * sines[k];
            }
            levels[i] = (float) (2.0 * std::sqrt (real * real + imaginary * imaginary) / sum);
        }
        return levels;
    }

    constexpr double burstSeconds = 0.25;

    /** The burst's first sample: the centre of the first window from which the
        level stays at half the level the burst holds (over half its length;
        a short crackle does not count) for a quarter of the burst. -1 when
        no burst is there. */
    int toneOnset (const float* samples, int length, double sampleRate)
    {
        const auto levels = toneLevels (samples, length, sampleRate);
        const auto heldFor = (size_t) (burstSeconds * sampleRate / 2), sustain = heldFor / 2;
        if (levels.size() <= heldFor)
            return -1;

        auto sorted = levels;
        std::nth_element (sorted.begin(), sorted.end() - (std::ptrdiff_t) heldFor, sorted.end());
        const auto threshold = 0.5f * *(sorted.end() - (std::ptrdiff_t) heldFor);
        if (threshold < 0.0025f)
            return -1;

        for (size_t i = 0; i + sustain < levels.size(); ++i)
            if (std::all_of (levels.begin() + (std::ptrdiff_t) i, levels.begin() + (std::ptrdiff_t) (i + sustain),
                             [threshold] (float level) { return level >= threshold; }))
                return (int) i + window / 2;
        return -1;
    }

    /** Where each click begins: a sample that is not silent after a stretch
        of silence. The signal's first sample starts the first click. */
    std::vector<int> clickOnsets (const std::vector<float>& signal)
    {
        constexpr int quietBefore = 2000;
        std::vector<int> onsets;
        int quiet = quietBefore;
        for (int i = 0; i < (int) signal.size(); ++i)
        {
            if (std::abs (signal[(size_t) i]) <= 1.0e-6f)
            {
                ++quiet;
                continue;
            }
            if (quiet >= quietBefore)
                onsets.push_back (i);
            quiet = 0;
        }
        return onsets;
    }

    /** Where the burst sounds on the arrangement's time line, in samples, from
        a recording of the output that begins with the click of time 0 (one
        click per beat of the given length). The burst is timed from the click
        before it. A period the dummy server drops under load shifts what
        follows it: when the clicks on both sides of the burst are not a whole
        number of beats apart, one fell between them, and the time is not
        known (an empty result, with the reason). */
    std::optional<double> heardTime (const std::vector<float>& heard, double sampleRate, double beat, juce::String& why)
    {
        const auto tone = toneOnset (heard.data(), (int) heard.size(), sampleRate);
        if (tone < 0)
        {
            why = "the tone was not heard";
            return {};
        }

        auto clicks = clickOnsets (heard);
        clicks.erase (std::remove_if (clicks.begin(), clicks.end(), [tone] (int onset) { return std::abs (onset - tone) <= window; }),
                      clicks.end());   // the burst, which also begins after silence
        const auto after = std::upper_bound (clicks.begin(), clicks.end(), tone);
        if (after == clicks.begin() || after == clicks.end())
        {
            why = "no clicks around the tone";
            return {};
        }

        const auto before = after - 1;
        const auto around = (double) (*after - *before);
        if (std::abs (around - beat * std::round (around / beat)) > 2.0)
        {
            why = "a period was dropped next to the tone";
            return {};
        }

        return std::round ((*before - clicks.front()) / beat) * beat + (tone - *before);
    }

    /** What the listener heard, as a WAV file among the test artifacts. */
    void keepAsArtifact (const std::vector<float>& heard, double sampleRate, const juce::String& name)
    {
        const auto file = getTestArtifactsFolder().getChildFile (name);
        file.deleteFile();
        auto stream = std::make_unique<juce::FileOutputStream> (file);
        juce::WavAudioFormat wav;

        if (stream->openedOk())
            if (std::unique_ptr<juce::AudioFormatWriter> writer { wav.createWriterFor (stream.get(), sampleRate, 1, 32, {}, 0) })
            {
                stream.release();   // the writer owns it now
                const float* channels[] { heard.data() };
                writer->writeFromFloatArrays (channels, 1, (int) heard.size());
            }
    }

    juce::XmlElement* firstAudioRegion (juce::XmlElement& tracks)
    {
        for (auto* track : tracks.getChildWithTagNameIterator ("Track"))
            if (auto* regions = track->getChildByName ("Regions"))
                for (auto* region : regions->getChildWithTagNameIterator ("Region"))
                    if (region->hasAttribute ("clipRefId"))
                        return region;
        return nullptr;
    }
}

/** Recording into a lane of the arrangement, with the record-arm button,
    the toolbar's transport and the first lane where the main window, which
    fills the display, shows them. */
class RecordingJourney : public DesktopJourney
{
protected:
    juce::String logTail() const { return logFile().loadFileAsString().getLastCharacters (3000); }

    /** Waits for a line in the application log that contains the text and
        comes after the first `skip` characters; returns it, or an empty string. */
    juce::String waitForLogLine (const juce::String& text, int skip, int timeoutMs)
    {
        for (int waited = 0; waited < timeoutMs; waited += 50)
        {
            const auto log = logFile().loadFileAsString().substring (skip);
            if (log.contains (text))
                return log.fromFirstOccurrenceOf (text, true, false).upToFirstOccurrenceOf ("\n", false, false);
            juce::Thread::sleep (50);
        }
        return {};
    }

    int logLength() const { return logFile().loadFileAsString().length(); }

    /** Waits for the main window, runs the macro that makes the lane and
        saves the project to song, and waits for the file. */
    ::testing::AssertionResult startedAndSaved (ApplicationUnderX& app, const juce::File& song)
    {
        if (app.waitForWindow ("Wirebank").isEmpty())
            return ::testing::AssertionFailure() << "no main window\n" << app.getOutput();

        settle (2000);
        chooseFromMenuBar ("Macros", lastItem + 1);

        if (! waitForFile (song, 10000 * wirebank::test::timeScale))
            return ::testing::AssertionFailure() << "the project was not saved\n" << logTail();

        settle (1000);
        return ::testing::AssertionSuccess();
    }

    /** Waits until the file is written anew: saves write a temporary file
        and rename it, so a save that writes the same text still shows. */
    static bool waitForSave (const juce::File& file, juce::uint64 identifierBefore, int timeoutMs)
    {
        for (int waited = 0; waited < timeoutMs; waited += 50)
        {
            if (file.existsAsFile() && file.getFileIdentifier() != identifierBefore)
                return true;
            juce::Thread::sleep (50);
        }
        return false;
    }

    // The toolbar's transport buttons; in the arrangement, the first lane's
    // record-arm button in its header, and the lane's time 0 and middle.
    const juce::Point<int> playButton { 627, 77 }, stopButton { 675, 77 }, recordButton { 776, 77 };
    const juce::Point<int> armButton { 446, 211 };
    const int laneStartX = 501, laneMiddleY = 225;
    static constexpr double zoom = 40.0;   // pixels per second, as the arrangement opens
};

TEST_F (RecordingJourney, ATakeMovedAlongItsLaneSoundsAtItsNewTimeAfterReopening)
{
    const auto song = home().getChildFile ("Songs/take.wrk");
    const auto tracksFile = song.getSiblingFile ("take_tracks.xml");
    ASSERT_TRUE (song.getParentDirectory().createDirectory());

    // Steps that are not the point: an audio lane in a project that has a
    // file (so Ctrl+S saves without a dialog), and the click on, from the start.
    addMacro ("wirebank.actions.addAudioTrack();\n"
              "wirebank.project.save(\"" + song.getFullPathName() + "\");\n", "a-lane");
    const auto tempo = 120.0;
    addMacro ("wirebank.transport.setBpm(" + juce::String (tempo) + ");\n"
              "wirebank.transport.setMetronome(true);\n"
              "wirebank.transport.setPosition(0);\n", "b-click");

    JackTonePlayer singer;
    ASSERT_TRUE (singer.isOpen());

    juce::String takeId;
    juce::File takeFile;
    juce::int64 startBefore = 0, startAfter = 0;
    const int dragPixels = 80;
    const auto rate = singer.getSampleRate();

    {
        ApplicationUnderX app;
        ASSERT_TRUE (startedAndSaved (app, song));

        // Arm the lane in its header, record, sing, stop.
        click (armButton);
        ASSERT_TRUE (singer.singInto ("Wirebank", 10000)) << runProcess ({ "jack_lsp" }, 5000).output;
        const auto logBefore = logLength();
        click (recordButton);
        ASSERT_TRUE (waitForLogLine ("Recording start", logBefore, 5000 * wirebank::test::timeScale).isNotEmpty()) << logTail();
        singer.sing (toneFrequency, burstSeconds, 0.9f, 0.3);
        for (int waited = 0; waited < 10000 * wirebank::test::timeScale && ! singer.hasFinished(); waited += 50)
            juce::Thread::sleep (50);
        ASSERT_TRUE (singer.hasFinished());
        settle (700);
        click (stopButton);

        const auto persisted = waitForLogLine ("Recording-Persist: ", logBefore, 5000 * wirebank::test::timeScale);
        ASSERT_TRUE (persisted.isNotEmpty()) << logTail();
        takeFile = juce::File (persisted.fromFirstOccurrenceOf ("Recording-Persist: ", false, false)
                                   .upToLastOccurrenceOf (" (refId=", false, false));
        takeId = persisted.fromLastOccurrenceOf ("(refId=", false, false).upToLastOccurrenceOf (")", false, false);
        ASSERT_TRUE (takeFile.existsAsFile()) << persisted;
        app.takeScreenshot ("Wirebank", "recording-journey-take.png");

        // Ctrl+S, and the take is in the tracks file where it was recorded.
        auto fileBefore = tracksFile.getFileIdentifier();
        keys ({ "ctrl+s" });
        ASSERT_TRUE (waitForSave (tracksFile, fileBefore, 10000 * wirebank::test::timeScale)) << logTail();
        auto tracks = juce::parseXML (tracksFile);
        ASSERT_NE (tracks, nullptr);
        auto* region = firstAudioRegion (*tracks);
        ASSERT_NE (region, nullptr) << tracks->toString();
        EXPECT_EQ (region->getStringAttribute ("clipRefId"), takeId);
        startBefore = region->getStringAttribute ("sampleOffset").getLargeIntValue();

        // Drag the take along its lane by a bar's worth of pixels, from a
        // point inside it (clear of its resize edges), and save.
        const int regionX = laneStartX + (int) std::lround ((double) startBefore / rate * zoom);
        const juce::Point<int> grip { regionX + 30, laneMiddleY };
        drag (grip, grip + juce::Point<int> { dragPixels, 0 });
        app.takeScreenshot ("Wirebank", "recording-journey-dragged.png");

        fileBefore = tracksFile.getFileIdentifier();
        keys ({ "ctrl+s" });
        ASSERT_TRUE (waitForSave (tracksFile, fileBefore, 10000 * wirebank::test::timeScale)) << logTail();
        tracks = juce::parseXML (tracksFile);
        ASSERT_NE (tracks, nullptr);
        region = firstAudioRegion (*tracks);
        ASSERT_NE (region, nullptr) << tracks->toString();
        startAfter = region->getStringAttribute ("sampleOffset").getLargeIntValue();

        // Quit: saved, the application asks nothing.
        chooseFromMenuBar ("File", lastItem);
        EXPECT_TRUE (app.waitForWindow ("Hey!", 2000).isEmpty()) << "the saved project counts as changed";
        if (! waitForExit (app, 5000 * wirebank::test::timeScale))
            keys ({ "Return" });
        EXPECT_TRUE (waitForExit (app, 20000 * wirebank::test::timeScale)) << app.getOutput();
    }

    // The take moved by what the pointer moved, to within a pixel.
    EXPECT_NEAR ((double) (startAfter - startBefore), dragPixels / zoom * rate, rate / zoom)
        << "before " << startBefore << ", after " << startAfter;

    // Where the tone is in the take, read from its file.
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (takeFile));
    ASSERT_NE (reader, nullptr) << takeFile.getFullPathName();
    juce::AudioBuffer<float> take ((int) reader->numChannels, (int) reader->lengthInSamples);
    ASSERT_TRUE (reader->read (&take, 0, take.getNumSamples(), 0, true, true));
    const auto onsetInTake = toneOnset (take.getReadPointer (0), take.getNumSamples(), rate);
    ASSERT_GT (onsetInTake, 0) << "the take holds no tone";

    // Start again, open the project, play and record with the click on while
    // a listener records what the application puts out.
    const auto expected = (double) startAfter + onsetInTake;
    ApplicationUnderX app;
    ASSERT_TRUE (app.waitForWindow ("Wirebank").isNotEmpty()) << app.getOutput();
    settle (2000);
    openFirstRecentProject();
    settle (3000);

    JackNoteProbe listener ("wirebank-listener", juce::jmax (expected / rate, 2.0) + 2.0);
    juce::String error;
    ASSERT_TRUE (listener.isOpen());
    ASSERT_TRUE (listener.listenTo ("Wirebank", error)) << error;

    // A pass in which the dummy server dropped a period right at the tone
    // says nothing: the user plays it again.
    std::optional<double> heardAt;
    juce::String why;
    for (int pass = 0; pass < 3 && ! heardAt.has_value(); ++pass)
    {
        chooseFromMenuBar ("Macros", lastItem);   // the click on, back to the start
        settle (500);
        listener.listen();
        click (recordButton);
        click (playButton);

        const auto wanted = (int) (juce::jmax (expected, 2.0 * rate) + rate);
        for (int waited = 0; waited < 30000 * wirebank::test::timeScale && listener.getNumRecorded() < wanted; waited += 100)
            juce::Thread::sleep (100);
        click (stopButton);

        const auto heard = listener.takeRecording();
        ASSERT_GE ((int) heard.size(), wanted) << "the application stayed silent\n" << logTail();
        heardAt = heardTime (heard, rate, 60.0 / tempo * rate, why);
        keepAsArtifact (heard, rate, "recording-journey-heard.wav");
    }
    app.takeScreenshot ("Wirebank", "recording-journey-played.png");

    ASSERT_TRUE (heardAt.has_value()) << why;
    EXPECT_NEAR (*heardAt, expected, 512.0)
        << "the tone sounded at " << *heardAt / rate << " s, the moved take puts it at " << expected / rate << " s";
}

// With snapping on (as it starts) and the server's blocks of 512 frames, an
// audio region imported at 0 and dragged one bar (80 pixels at 40 pixels a
// second, 120 beats a minute) is saved on the bar, not on the block below it.
TEST_F (RecordingJourney, AnImportedRegionDraggedOneBarIsSavedOnTheBar)
{
    const auto song = home().getChildFile ("Songs/bar.wrk");
    const auto tracksFile = song.getSiblingFile ("bar_tracks.xml");
    ASSERT_TRUE (song.getParentDirectory().createDirectory());

    // A second of tone to import.
    const auto tone = home().getChildFile ("Samples/tone.wav");
    ASSERT_TRUE (tone.getParentDirectory().createDirectory());
    {
        juce::AudioBuffer<float> audio (1, 44100);
        for (int i = 0; i < audio.getNumSamples(); ++i)
            audio.setSample (0, i, 0.5f * std::sin (juce::MathConstants<float>::twoPi * 440.0f * (float) i / 44100.0f));
        std::unique_ptr<juce::OutputStream> stream (tone.createOutputStream().release());
        ASSERT_NE (stream, nullptr);
        std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (stream.get(), 44100.0, 1, 16, {}, 0));
        ASSERT_NE (writer, nullptr);
        stream.release();   // the writer owns it now
        ASSERT_TRUE (writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()));
    }

    // An audio lane in a project that has a file, so Ctrl+S saves without a dialog.
    addMacro ("wirebank.actions.addAudioTrack();\n"
              "wirebank.project.save(\"" + song.getFullPathName() + "\");\n", "a-lane");

    ApplicationUnderX app;
    ASSERT_TRUE (startedAndSaved (app, song));

    // File > Import Audio, the tone's path typed into the chooser: a region at 0.
    chooseFromMenuBar ("File", 6);
    const auto chooser = app.waitForWindow ("Select a file to add...", 20000 * wirebank::test::timeScale);
    ASSERT_FALSE (chooser.isEmpty()) << "no file chooser";
    settle (1000);
    ASSERT_TRUE (enterPathInChooser (app, "Select a file to add...", tone.getFullPathName(), true)) << "the chooser stayed";
    settle (1000);

    const auto savedStart = [&]() -> std::optional<juce::int64>
    {
        const auto before = tracksFile.getFileIdentifier();
        keys ({ "ctrl+s" });
        if (! waitForSave (tracksFile, before, 10000 * wirebank::test::timeScale))
            return std::nullopt;
        const auto tracks = juce::parseXML (tracksFile);
        auto* region = tracks != nullptr ? firstAudioRegion (*tracks) : nullptr;
        if (region == nullptr)
            return std::nullopt;
        return region->getStringAttribute ("sampleOffset").getLargeIntValue();
    };

    // The import follows the chooser's exit, which the application learns of
    // by polling: saved again until the region is there.
    auto imported = savedStart();
    for (int attempt = 0; attempt < 5 && ! imported.has_value(); ++attempt)
    {
        settle (1000);
        imported = savedStart();
    }
    ASSERT_TRUE (imported.has_value()) << tracksFile.loadFileAsString() << logTail();
    ASSERT_EQ (*imported, 0);

    // Drag it along its lane from a point inside it, clear of its edges.
    const juce::Point<int> grip { laneStartX + 20, laneMiddleY };
    drag (grip, grip + juce::Point<int> { 80, 0 });
    app.takeScreenshot ("Wirebank", "region-dragged-one-bar.png");

    const auto dragged = savedStart();
    ASSERT_TRUE (dragged.has_value()) << tracksFile.loadFileAsString() << logTail();
    EXPECT_EQ (*dragged, 88200) << "a bar at 120 beats a minute and 44.1 kHz";
}
