/*
 * Decides by extension which files may be dropped and turns a drop point into a lane, a start
 * sample and a preview box. preview finds the lane first, then startFor converts pixels to samples
 * and rounds them with snap, using the step the lane carries; gridStep computes such a step. All
 * of this is stateless except LengthCache, which remembers the length of the last file asked for.
 */
#include "ui/arrangement/ArrangementDrop.h"

#include "ui/arrangement/LaneLayout.h"

#include <cmath>
#include <limits>

namespace
{
// An entry added here is accepted from both outside and inside the application; one in the second
// list only from outside.
const char* const insideExtensions[] = { ".wav", ".mp3", ".flac", ".ogg", ".aiff", ".aif" };
const char* const readerlessExtensions[] = { ".m4a", ".wma" };

// The comparison is exact, so the caller must pass lower case with the leading dot.
bool hasExtension (const juce::String& lowerCaseExtension, const char* const* begin, const char* const* end)
{
    for (auto* it = begin; it != end; ++it)
        if (lowerCaseExtension == *it)
            return true;

    return false;
}
} // namespace

bool ArrangementDrop::acceptsFile (const juce::File& file)
{
    const auto extension = file.getFileExtension().toLowerCase();
    return hasExtension (extension, std::begin (insideExtensions), std::end (insideExtensions))
           || hasExtension (extension, std::begin (readerlessExtensions), std::end (readerlessExtensions));
}

bool ArrangementDrop::acceptsDescription (const juce::String& description)
{
    for (auto* extension : insideExtensions)
        if (description.endsWith (extension))
            return true;

    return false;
}

bool ArrangementDrop::lacksReader (const juce::File& file)
{
    const auto extension = file.getFileExtension().toLowerCase();
    return hasExtension (extension, std::begin (readerlessExtensions), std::end (readerlessExtensions));
}

juce::int64 ArrangementDrop::snap (juce::int64 position, juce::int64 step) noexcept
{
    // Near the top of the range the position is returned unsnapped, since adding half a step could
    // overflow.
    if (step <= 0 || position > std::numeric_limits<juce::int64>::max() - step)
        return position;

    // Adding half a step and cutting the remainder rounds to the nearest multiple: with step 100,
    // 149 becomes 199 and then 100, while 150 becomes 200.
    const auto shifted = position + step / 2;
    return shifted - shifted % step;
}

juce::int64 ArrangementDrop::gridStep (double sampleRate, double tempo, int division) noexcept
{
    static constexpr double multipliers[] = { 4.0, 2.0, 1.0, 0.5, 0.25 };

    if (tempo <= 0.0 || sampleRate <= 0.0 || ! juce::isPositiveAndBelow (division, 5))
        return 0;

    // At 48000 and tempo 120 a beat is 24000 samples, so division 0 gives 96000 and division 4
    // gives 6000.
    const double step = sampleRate / (tempo / 60.0) * multipliers[division];
    // The limit keeps the value inside the 64-bit range, where the cast is defined. 0 means no
    // snapping.
    return std::isfinite (step) && step < 9.0e18 ? (juce::int64) step : 0;
}

juce::int64 ArrangementDrop::startFor (const std::vector<Lane>& lanes, int lane, int x, double rate, double zoom,
                                       double tempo, bool beatWithoutLane) noexcept
{
    juce::int64 s = 0;

    if (zoom > 0.0)
    {
        // zoom is pixels per second: 100 pixels past the header at zoom 50 and rate 48000 is
        // sample 96000. Points over the header count as 0.
        const double samples = juce::jmax (0, x - LaneLayout::headerWidth) * rate / zoom;
        s = std::isfinite (samples) && samples < 9.0e18 ? (juce::int64) samples : 0;
    }

    juce::int64 step = 0;

    // A lane's own step wins even when it is 0, so the beat grid applies only where there is no
    // lane.
    if (juce::isPositiveAndBelow (lane, (int) lanes.size()))
        step = lanes[(size_t) lane].snapStep;
    else if (beatWithoutLane && tempo > 0.0)
        step = (juce::int64) (rate / (tempo / 60.0));

    return juce::jmax ((juce::int64) 0, snap (s, step));
}

ArrangementDrop::Placement ArrangementDrop::preview (const std::vector<Lane>& lanes, int x, int y, double rate,
                                                     double zoom, double tempo, double lengthSeconds)
{
    std::vector<int> heights;

    for (const auto& lane : lanes)
        heights.push_back (lane.height);

    Placement placement;
    placement.lane = LaneLayout::laneAt (heights, y);
    placement.sample = startFor (lanes, placement.lane, x, rate, zoom, tempo, true);

    const auto tops = LaneLayout::stack (heights);
    // At least 2 pixels wide, so a file of unknown length, reported as 0 seconds, still shows a
    // box.
    const int width = juce::jmax (2, LaneLayout::clampToInt (std::round (zoom * lengthSeconds)));
    // Computed back from the snapped sample, so the box shows where the region will start, not
    // where the pointer is.
    const int left = rate > 0.0 ? LaneLayout::headerWidth + LaneLayout::clampToInt (std::round (zoom * (double) placement.sample / rate))
                                : LaneLayout::headerWidth;

    if (placement.lane >= 0)
        placement.box = { left, tops[(size_t) placement.lane], width, heights[(size_t) placement.lane] };
    else if (lanes.empty())
        placement.box = { left, LaneLayout::timelineHeight, width, 80 };
    else
        placement.box = { left, tops.back() + heights.back(), width, heights.back() };

    return placement;
}

double ArrangementDrop::LengthCache::lengthOf (const juce::String& filePath, juce::AudioFormatManager* formats)
{
    // valid tells a fresh cache from a stored result. A length of 0 is stored too, so an
    // unreadable file is not opened again on every drag move.
    if (valid && filePath == path)
        return seconds;

    seconds = 0.0;

    // juce::File expects an absolute path, so other text is left at length 0.
    if (formats != nullptr && juce::File::isAbsolutePath (filePath))
        if (std::unique_ptr<juce::AudioFormatReader> reader (formats->createReaderFor (juce::File (filePath))); reader != nullptr)
            if (reader->sampleRate > 0.0)
                seconds = (double) reader->lengthInSamples / reader->sampleRate;

    path = filePath;
    valid = true;
    return seconds;
}
