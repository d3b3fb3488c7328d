#include "ui/patch/SpectrumAnalyzerHolder.h"

#include "engine/AudioEngine.h"

SpectrumAnalyzerHolder::SpectrumAnalyzerHolder (AudioEngine& engineToFeedFrom)
    : engine (engineToFeedFrom),
      analyzer (std::make_unique<SpectrumAnalyzer>())
{
    analyzer->setNumberOfBars (128);
    addAndMakeVisible (*analyzer);
    engine.spectrumAnalyzer = analyzer.get();
}

SpectrumAnalyzerHolder::~SpectrumAnalyzerHolder()
{
    {
        // The callback holds the lock only while it pushes samples: once it is
        // ours, no block is inside the analyser and none will find it again.
        const juce::SpinLock::ScopedLockType lock (engine.spectrumLock);
        engine.spectrumAnalyzer = nullptr;
    }

    analyzer.reset();
}
