/*
 * Turns raw figures into the status texts, one tick at a time. The newest load goes into a ring of
 * ten, and when the ring wraps its mean replaces that tick's load. Memory is read less often and
 * its text is kept between readings.
 */
#include "ui/main/StatusReadout.h"

#include <unistd.h>

StatusReadout::Texts StatusReadout::tick (int newestLoad, bool deviceOpen, double sampleRate, int blockSize, double tempo)
{
    Texts texts;
    load = newestLoad;
    // The index advances before the store, so the first tick fills slot 1 and the tenth fills slot
    // 0. The first mean therefore already covers ten real figures.
    ringIndex = (ringIndex + 1) % (int) history.size();
    history[(size_t) ringIndex] = newestLoad;

    if (ringIndex == 0)
    {
        load = getMeanLoad();
        texts.meanLoad = load;
    }

    // The counter is tested before it increases, so the very first tick reads the memory.
    if (ramTick++ % 10 == 0)
        ramText = formatRam (readResidentMegabytes());

    texts.cpu = "CPU: " + juce::String (load) + " %";
    texts.ram = ramText;
    texts.rate = deviceOpen ? formatRate (sampleRate, blockSize) : juce::String (noDeviceText);
    texts.tempo = formatTempo (tempo);
    return texts;
}

int StatusReadout::getMeanLoad() const noexcept
{
    int sum = 0;
    for (auto figure : history)
        sum += figure;

    return juce::jmax (0, sum / (int) history.size());
}

juce::String StatusReadout::formatRate (double sampleRate, int blockSize)
{
    return juce::String (sampleRate / 1000.0, 1) + " kHz / " + juce::String (blockSize);
}

juce::String StatusReadout::formatTempo (double tempo)
{
    return "Tempo: " + juce::String (tempo, 1);
}

juce::String StatusReadout::formatRam (std::optional<juce::int64> megabytes)
{
    return megabytes.has_value() ? "RAM: " + juce::String (*megabytes) + " MB" : juce::String ("RAM: --");
}

std::optional<juce::int64> StatusReadout::parseStatm (const juce::String& statm, juce::int64 pageSize)
{
    const auto fields = juce::StringArray::fromTokens (statm.trim(), " ", {});

    if (fields.size() < 2 || pageSize <= 0 || ! fields[1].containsOnly ("0123456789"))
        return std::nullopt;

    // The second field counts resident pages. Multiplying first keeps precision: 1200 pages of
    // 4096 bytes give 4 MiB, whereas 4096 / 1048576 alone would be 0.
    return fields[1].getLargeIntValue() * pageSize / (1024 * 1024);
}

std::optional<juce::int64> StatusReadout::readResidentMegabytes()
{
    const juce::File statm ("/proc/self/statm");

    if (! statm.existsAsFile())
        return std::nullopt;

    return parseStatm (statm.loadFileAsString(), (juce::int64) sysconf (_SC_PAGESIZE));
}
