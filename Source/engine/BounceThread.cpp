/*
 * Renders the project offline into memory on its own thread and writes the result as WAV and, if
 * asked, as OGG and MP3. run() switches the engine to bounce mode, renders block by block,
 * converts the rate if needed and then encodes. Its exits go through finish(), which stores the
 * outcome, switches the engine back and reports full progress. The OGG comes from the audio in
 * memory, while the MP3 encoder is an external program that reads the finished WAV.
 */
#include "engine/BounceThread.h"

#include "engine/AudioEngine.h"
#include "graph/Pin.h"
#include "project/AtomicFileWriter.h"
#include "project/Project.h"
#include "ui/arrangement/TrackNavigator.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <thread>

namespace
{
constexpr int oggQualityIndex = 6;   // the format's "192 kbps" entry

juce::Result failure (const juce::String& line)
{
    // Logging here means that a failure shows up in the log even if nobody reads the outcome.
    juce::Logger::writeToLog (line);
    return juce::Result::fail (line);
}

/** The encoder as given, Debian's lame, or lame found on the search path; empty when there is none. */
juce::String findEncoder (const juce::String& given)
{
    const juce::String name = given.isNotEmpty() ? given : juce::String ("/usr/bin/lame");

    if (juce::File::isAbsolutePath (name))
    {
        if (juce::File (name).existsAsFile())
            return name;

        // An explicitly given absolute path that does not exist is an error; another encoder is
        // not substituted for it.
        if (given.isNotEmpty())
            return {};
    }

    const auto program = given.isNotEmpty() ? given : juce::String ("lame");
    juce::StringArray folders;
    folders.addTokens (juce::SystemStats::getEnvironmentVariable ("PATH", {}), ":", {});

    // Empty and relative entries are skipped, so the result does not depend on the current working
    // directory.
    for (const auto& folder : folders)
        if (folder.isNotEmpty() && juce::File::isAbsolutePath (folder) && juce::File (folder).getChildFile (program).existsAsFile())
            return juce::File (folder).getChildFile (program).getFullPathName();

    return {};
}

/** Writes the audio as the format's file; label names the format in the log ("WAV", "OGG"). */
juce::Result writeWith (juce::AudioFormat& format, const juce::AudioBuffer<float>& audio, double rate, int bits,
                        int quality, const juce::File& file, const juce::String& label)
{
    const auto what = label + "-Export";
    wirebank::AtomicFileWriter target (file);
    auto stream = target.createStream();

    if (stream == nullptr)
        return failure (what + ": konnte Output-Stream nicht oeffnen: " + file.getFullPathName() + " ("
                        + target.getOpenResult().getErrorMessage() + ")");

    std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (stream.get(), rate, 2, bits, {}, quality));

    if (writer == nullptr)
        return failure (what + ": konnte keinen " + label + "-Writer erzeugen. (" + file.getFullPathName() + ")");

    // Released only after the null check, because a failed createWriterFor() leaves the stream
    // with the caller.
    stream.release();   // the writer owns it now
    const bool written = writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    // Must happen before the commit, which needs the complete file; the write result is kept in a
    // variable because the writer is gone afterwards.
    writer.reset();     // flushes and closes the file

    if (! written)
        return failure (what + ": writeFromAudioSampleBuffer fehlgeschlagen. (" + file.getFullPathName() + ")");

    if (const auto committed = target.commit(); committed.failed())
        return failure (what + ": " + committed.getErrorMessage());

    juce::Logger::writeToLog (what + ": " + file.getFullPathName() + " geschrieben.");
    return juce::Result::ok();
}
} // namespace

BounceThread::BounceThread (OfflineRenderer::Setup s, Options o, std::function<void (float)> progressCallback)
    : juce::Thread ("BounceThread"), setup (s), options (std::move (o)), progress (std::move (progressCallback)),
      offlineMode (std::make_shared<OfflineRenderer::PluginMode> (setup))
{
}

BounceThread::~BounceThread()
{
    // Waits without a time limit, since run() uses members that are about to be destroyed. A
    // render in progress notices the request at its next block.
    stopThread (-1);
    // The call posted by finish() may restore as well, so restore() has to tolerate being called
    // twice.
    offlineMode->restore();
}

juce::Result BounceThread::getOutcome() const
{
    // The thread may be storing its result at the same time, so the copy is made under the lock.
    const juce::ScopedLock lock (outcomeLock);
    return outcome;
}

// The outcome is stored before progress is reported, so a listener that reacts to 1.0 can already
// read it. 1.0 means finished, not successful: failures and stopped renders report it too.
void BounceThread::finish (juce::Result result)
{
    {
        const juce::ScopedLock lock (outcomeLock);
        outcome = result;
    }

    if (setup.engine != nullptr)
    {
        setup.engine->engineRunning = true;
        setup.engine->bounce = false;
    }

    // The message thread may be waiting for this thread to stop, so the
    // switch back is posted there, never waited for.
    if (juce::MessageManager::existsAndIsCurrentThread())
        offlineMode->restore();
    else
        juce::MessageManager::callAsync ([mode = offlineMode] { mode->restore(); });

    if (progress)
        progress (1.0f);
}

void BounceThread::run()
{
    if (setup.engine != nullptr)
    {
        setup.engine->engineRunning = false;
        setup.engine->bounce = true;
    }

    double rate = setup.engine != nullptr ? setup.engine->sampleRate : 0.0;

    // The rate comes from the engine, else from the project, else it is 44100.
    if (rate <= 0.0)
        rate = Project::getInstance() != nullptr ? Project::getInstance()->sampleRate.load() : 44100.0;

    juce::AudioBuffer<float> audio;
    const auto rendered = render (audio, rate);

    if (rendered.failed())
    {
        finish (rendered);
        return;
    }

    // A file rate of 0 or below means that the render rate is kept.
    if (options.fileRate > 0.0 && options.fileRate != rate)
    {
        audio = convertRate (audio, rate, options.fileRate);
        // The writers below take this variable, so it must follow the converted audio or the files
        // would play at the wrong speed.
        rate = options.fileRate;
    }

    // Failures are collected, so a failed WAV does not keep the OGG from being written.
    juce::StringArray failures;
    const auto wav = writeWav (audio, rate, options.bitDepth, options.file);

    if (wav.failed())
        failures.add (wav.getErrorMessage());

    if (options.exportOgg)
        if (const auto ogg = writeOgg (audio, rate, options.file.withFileExtension ("ogg")); ogg.failed())
            failures.add (ogg.getErrorMessage());

    // The encoder reads the WAV from disk, so there is nothing to encode if that file failed.
    if (options.exportMp3 && wav.wasOk())
        if (const auto mp3 = encodeMp3 (options.encoder, options.file, options.file.withFileExtension ("mp3"), options.encoderTimeoutMs); mp3.failed())
            failures.add (mp3.getErrorMessage());

    finish (failures.isEmpty() ? juce::Result::ok() : juce::Result::fail (failures.joinIntoString ("\n")));
}

juce::Result BounceThread::render (juce::AudioBuffer<float>& audio, double rate)
{
    juce::int64 start = 0;
    // Fractions of a frame are dropped; 2.5 seconds at 48000 Hz give 120000 frames.
    auto total = (juce::int64) (options.seconds * rate);

    // A marker range replaces the length in seconds: markers at 96000 and 144000 give start 96000
    // and 48000 frames. An empty or reversed range is ignored.
    if (options.useMarkerRange && setup.navigator != nullptr && setup.navigator->getLoopEnd() > setup.navigator->getLoopStart())
    {
        start = setup.navigator->getLoopStart();
        total = setup.navigator->getLoopEnd() - start;
    }

    // Checked in 64 bits, before the total is cast to int for the buffer size.
    if (total < 0 || total > maxFrames)
        return failure ("Export: " + juce::String (options.seconds) + " s is too long to render in memory; nothing was written to "
                        + options.file.getFullPathName());

    try
    {
        audio.setSize (2, (int) total);
        audio.clear();
    }
    catch (const std::bad_alloc&)
    {
        return failure ("Export: not enough memory for " + juce::String (total) + " frames; nothing was written to "
                        + options.file.getFullPathName());
    }

    int blockSize = Project::getInstance() != nullptr ? Project::getInstance()->bufferSize.load() : 128;
    // At least 1, because a block size of 0 would never advance the loop below.
    blockSize = juce::jlimit (1, Pin::maxBlockSize, blockSize);
    OfflineRenderer renderer (setup);
    renderer.begin (rate, blockSize, start, total);
    juce::AudioBuffer<float> block (2, blockSize);
    bool stopped = false;

    for (juce::int64 position = 0; position < total; position += blockSize)
    {
        if (threadShouldExit())
        {
            stopped = true;
            break;
        }

        // The last block may be shorter: 1000 frames in blocks of 256 give 256, 256, 256 and 232.
        const int n = (int) juce::jmin ((juce::int64) blockSize, total - position);
        // The last argument keeps the existing allocation when the block shrinks.
        block.setSize (2, n, false, false, true);
        renderer.renderBlock (position, block);

        for (int c = 0; c < 2; ++c)
            audio.copyFrom (c, (int) position, block, c, 0, n);

        // Reports the start of the block just rendered, so the value stays below 1 until finish().
        // With a total of 0 the loop does not run, and there is no division by zero.
        if (progress)
            progress ((float) position / (float) total);
    }

    // Reached after a stop as well, so begin() is matched by end() on both paths.
    renderer.end();

    // Returning a failure makes run() skip the writers, so a partial render is not saved.
    if (stopped)
        return failure ("Export stopped before the end; nothing was written to " + options.file.getFullPathName());

    return juce::Result::ok();
}

//==============================================================================
juce::Result BounceThread::writeWav (const juce::AudioBuffer<float>& audio, double rate, int bits, const juce::File& file)
{
    juce::WavAudioFormat format;
    // Depths other than 24 fall back to 16, so a request for 32 gives a 16-bit file.
    return writeWith (format, audio, rate, bits == 24 ? 24 : 16, 0, file, "WAV");
}

juce::Result BounceThread::writeOgg (const juce::AudioBuffer<float>& audio, double rate, const juce::File& file)
{
    juce::OggVorbisAudioFormat format;
    return writeWith (format, audio, rate, 16, oggQualityIndex, file, "OGG");
}

juce::Result BounceThread::encodeMp3 (const juce::String& encoder, const juce::File& wav, const juce::File& mp3, int timeoutMs)
{
    const auto program = findEncoder (encoder);
    juce::ChildProcess process;

    // Arguments go in as separate strings, so paths with spaces need no quoting here.
    if (program.isEmpty()
        || ! process.start (juce::StringArray { program, "--silent", "-h", wav.getFullPathName(), mp3.getFullPathName() },
                            juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return failure ("MP3-Export: konnte 'lame' nicht starten \xe2\x80\x94 bitte 'apt install lame' oder lame in den PATH legen.");

    // The encoder's output is read as it comes, so a full pipe never stalls it.
    std::thread drain ([&process]
    {
        char sink[4096];

        while (process.readProcessOutput (sink, (int) sizeof (sink)) > 0) {}
    });

    const bool finished = process.waitForProcessToFinish (timeoutMs);

    // The kill must precede the join: the drain thread reads until the pipe closes, which a
    // running encoder may hold open.
    if (! finished)
        process.kill();

    // Joined on both paths before process goes out of scope, because the thread holds a reference
    // to it.
    drain.join();

    if (! finished)
    {
        mp3.deleteFile();   // a killed encoder leaves no file that looks complete
        return failure ("MP3-Export: lame lief laenger als " + juce::String (timeoutMs) + " ms und wurde beendet; "
                        + mp3.getFullPathName() + " wurde nicht geschrieben.");
    }

    // An encoder that ends in time can still have failed, so its partial output is removed here
    // too.
    if (const auto code = process.getExitCode(); code != 0)
    {
        mp3.deleteFile();
        return failure ("MP3-Export: lame-Aufruf fehlgeschlagen (exit=" + juce::String (code) + ").");
    }

    juce::Logger::writeToLog ("MP3-Export: " + mp3.getFullPathName() + " geschrieben.");
    return juce::Result::ok();
}

juce::AudioBuffer<float> BounceThread::convertRate (const juce::AudioBuffer<float>& audio, double fromRate, double toRate)
{
    // The ratio is the number of source frames per output frame. From 96000 to 48000 it is 2, so
    // 1000 frames become 500.
    const double ratio = fromRate / toRate;
    const int frames = (int) std::llround ((double) audio.getNumSamples() / ratio);
    juce::AudioBuffer<float> converted (audio.getNumChannels(), frames);
    converted.clear();

    for (int c = 0; c < audio.getNumChannels(); ++c)
    {
        // The interpolator reads ahead; a padded copy keeps it inside the source.
        juce::AudioBuffer<float> padded (1, audio.getNumSamples() + 8);
        padded.clear();
        padded.copyFrom (0, 0, audio, c, 0, audio.getNumSamples());
        // A new interpolator for each channel, because it keeps past samples that must not leak
        // from one channel into the next.
        juce::LagrangeInterpolator interpolator;
        interpolator.process (ratio, padded.getReadPointer (0), converted.getWritePointer (c), frames);
    }

    return converted;
}
