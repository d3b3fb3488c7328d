#include "ui/patch/SpectrumAnalyzer.h"

SpectrumAnalyzer::SpectrumAnalyzer() = default;
SpectrumAnalyzer::~SpectrumAnalyzer() = default;

void SpectrumAnalyzer::pushSample (float sample) noexcept
{
    if (captureWritePosition >= captureSize)
    {
        if (! blockWaiting.load (std::memory_order_acquire))
        {
            std::copy (captureBuffer.begin(), captureBuffer.end(), transformBuffer.begin());
            std::fill (transformBuffer.begin() + captureSize, transformBuffer.end(), 0.0f);
            blockWaiting.store (true, std::memory_order_release);
        }

        captureWritePosition = 0;
    }

    captureBuffer[(size_t) captureWritePosition++] = sample;
}

bool SpectrumAnalyzer::takeWaitingBlock (float* destination) noexcept
{
    if (! blockWaiting.load (std::memory_order_acquire))
        return false;

    std::copy (transformBuffer.begin(), transformBuffer.end(), destination);
    blockWaiting.store (false, std::memory_order_release);
    return true;
}
