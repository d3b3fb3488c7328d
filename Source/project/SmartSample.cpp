/*
 * Decodes a whole audio file into a buffer at the requested rate. The loader first refuses files
 * whose chunks or header claims cannot hold, so that nothing large is allocated for them, then
 * reads every frame. If the rates differ, a resampler pulls the frames block by block through the
 * in-memory source and the converted buffer is kept; otherwise the decoded one is. The audio, its
 * rate and its length are set last, after the last check that can throw.
 */
#include "project/SmartSample.h"

#include "project/AudioFileCheck.h"
#include "project/AudioManager.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <limits>
#include <stdexcept>

SmartSample::MemoryAudioSource::MemoryAudioSource (juce::AudioBuffer<float>* sourceBuffer, double sampleRateToUse)
    : source (sourceBuffer), rate (sampleRateToUse)
{
    juce::ignoreUnused (rate);
}

void SmartSample::MemoryAudioSource::prepareToPlay (int, double)
{
    readPosition = 0;
}

void SmartSample::MemoryAudioSource::getNextAudioBlock (const juce::AudioSourceChannelInfo& info)
{
    // A null source counts as empty, so the whole request below becomes silence.
    const int available = source != nullptr ? juce::jmax (0, source->getNumSamples() - readPosition) : 0;
    const int count = juce::jmin (info.numSamples, available);
    const int sharedChannels = source != nullptr ? juce::jmin (source->getNumChannels(), info.buffer->getNumChannels()) : 0;

    if (count > 0)
    {
        for (int channel = 0; channel < sharedChannels; ++channel)
        {
            if (source->hasBeenCleared())
                info.buffer->clear (channel, info.startSample, count);
            else
                info.buffer->copyFrom (channel, info.startSample, *source, channel, readPosition, count);
        }
    }

    // The resampler may ask for frames beyond the end; the rest of the request is cleared in all
    // channels so that no stale data is left there.
    if (count < info.numSamples)
        for (int channel = 0; channel < info.buffer->getNumChannels(); ++channel)
            info.buffer->clear (channel, info.startSample + count, info.numSamples - count);

    // Advances by the frames delivered, not by those requested, so the position stops at the end
    // of the source.
    readPosition += count;
}

void SmartSample::loadFromFile (const juce::File& file, double requestedSampleRate)
{
    // The format readers allocate what a header's chunks claim before a
    // sample is read, so claims beyond the file are refused first.
    if (const auto chunks = AudioFileCheck::checkChunks (file); chunks.failed())
        throw std::runtime_error (("Invalid sample format: " + chunks.getErrorMessage()).toStdString());

    auto* formats = AudioManager::getInstance()->getFormatManager();
    std::unique_ptr<juce::AudioFormatReader> reader (formats != nullptr ? formats->createReaderFor (file) : nullptr);

    if (reader == nullptr)
        throw std::runtime_error (("Could not create reader for file: " + file.getFullPathName()).toStdString());

    // These three fields are set before the header is checked, so after a throw they describe the
    // refused file. The negated comparison below also refuses a rate that is NaN.
    fileSampleRate = reader->sampleRate;
    channelCount = (int) reader->numChannels;
    filePath = file.getFullPathName();

    // A header may claim anything: lengths that do not fit an int, before or
    // after the rate conversion, are refused here, and so are rates too low
    // to be audio (converted up, a few bytes would become gigabytes).
    if (reader->lengthInSamples <= 0 || reader->numChannels == 0
        || reader->lengthInSamples > std::numeric_limits<int>::max()
        || ! (fileSampleRate >= minFileSampleRate)
        || (double) reader->lengthInSamples * (requestedSampleRate / fileSampleRate) > std::numeric_limits<int>::max()
        || AudioFileCheck::checkClaims (*reader, file.getSize()).failed())
        throw std::runtime_error (("Invalid sample format: " + file.getFileName()).toStdString());

    const int fileLength = (int) reader->lengthInSamples;
    juce::AudioBuffer<float> fileAudio (channelCount, fileLength);

    if (! reader->read (&fileAudio, 0, fileLength, 0, true, true))
        throw std::runtime_error (("Failed to read from file: " + file.getFullPathName()).toStdString());

    if (std::abs (fileSampleRate - requestedSampleRate) > 1.0)
    {
        // Rounded up so that the tail is kept: 1000 frames at 44100 Hz converted to 48000 Hz give
        // 1088.4, hence 1089 frames.
        const auto outLength = (int) std::ceil ((double) fileLength * (requestedSampleRate / fileSampleRate));
        juce::AudioBuffer<float> convertedAudio (channelCount, outLength);
        convertedAudio.clear();

        constexpr int blockSize = 8192;
        MemoryAudioSource memorySource (&fileAudio, fileSampleRate);
        // The false keeps the resampler from deleting its input, which lives on the stack here.
        juce::ResamplingAudioSource resampler (&memorySource, false, 2);
        // The ratio is input frames per output frame: 44100 to 48000 gives 0.91875.
        resampler.setResamplingRatio (juce::jmax (0.0, fileSampleRate / requestedSampleRate));
        resampler.prepareToPlay (blockSize, requestedSampleRate);

        for (int done = 0; done < outLength; done += blockSize)
        {
            const juce::AudioSourceChannelInfo info (&convertedAudio, done, juce::jmin (blockSize, outLength - done));
            resampler.getNextAudioBlock (info);
        }

        resampler.releaseResources();
        audio = std::move (convertedAudio);
        converted = true;
    }
    else
    {
        audio = std::move (fileAudio);
        converted = false;
    }

    sampleRate = requestedSampleRate;
    length = audio.getNumSamples();
}
