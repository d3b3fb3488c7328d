/*
 * Gives a region its place on the track, its editable name and length, and its part in drags.
 * Starts are held in samples and turned into pixels by a zoom in pixels per second. Edits of the
 * two properties come back through value listeners. A mouse gesture notes the starts in
 * mouseDown(), moves through the shared dragger, and ends in mouseUp(), which records the changed
 * starts as one undo step.
 */
#include "project/Region.h"

#include "project/MoveRegionAction.h"
#include "project/MultiComponentDragger.h"
#include "project/Project.h"
#include "ui/widgets/PropertyView.h"

#include <algorithm>
#include <cmath>
#include <limits>

struct Region::NameListener : juce::Value::Listener
{
    // The member is a second Value on the same source. The listener is registered on that member,
    // so the registration lasts exactly as long as this object.
    NameListener (Region& r, juce::Value& v) : region (r), value (v) { value.addListener (this); }
    ~NameListener() override { value.removeListener (this); }
    void valueChanged (juce::Value& v) override { region.name = v.toString(); }

    Region& region;
    juce::Value value;
};

struct Region::LengthListener : juce::Value::Listener
{
    LengthListener (Region& r, juce::Value& v) : region (r), value (v) { value.addListener (this); }
    ~LengthListener() override { value.removeListener (this); }

    void valueChanged (juce::Value& v) override
    {
        auto* project = Project::getInstance();
        const double tempo = project != nullptr ? (double) project->tempo.load() : 0.0;

        // Text without a usable length, or a missing tempo, gives no value, and the region keeps
        // the length it has.
        if (const auto samples = lengthFromText (v.toString(), tempo, region.sampleRate))
            region.setLengthSamples (*samples);
    }

    Region& region;
    juce::Value value;
};

Region::Region()
{
    sampleRate = currentDeviceRate();
    Region::createProperties();
    setAlwaysOnTop (true);
}

Region::~Region()
{
    // The listeners hold a reference to this region, so they are removed here while it is still
    // whole.
    stopTimer();
    nameListener.reset();
    lengthListener.reset();
}

double Region::currentDeviceRate()
{
    auto* project = Project::getInstance();

    if (project == nullptr)
        return 44100.0;

    // The open device's rate comes first, as long as it is above 0; the project's stored rate is
    // the fallback.
    if (project->deviceManager != nullptr)
        if (auto* device = project->deviceManager->getCurrentAudioDevice())
            if (device->getCurrentSampleRate() > 0.0)
                return device->getCurrentSampleRate();

    return project->sampleRate.load();
}

int Region::pixelsRounded (double value) noexcept
{
    return pixelsTruncated (std::round (value));
}

int Region::pixelsTruncated (double value) noexcept
{
    // Converting NaN or an out-of-range double to int is undefined, so NaN becomes 0 and the rest
    // is clamped before the cast.
    if (std::isnan (value))
        return 0;

    return (int) juce::jlimit ((double) std::numeric_limits<int>::min(), (double) std::numeric_limits<int>::max(), value);
}

juce::Rectangle<int> Region::withinIntRange (int x, int y, int width, int height) noexcept
{
    // The limit keeps x + width and y + height from overflowing: an x of 2147483000 leaves room
    // for 647 pixels. A negative position cannot overflow this way, so it gets the full range.
    const auto room = [] (int position) { return position > 0 ? std::numeric_limits<int>::max() - position : std::numeric_limits<int>::max(); };
    return { x, y, juce::jlimit (0, room (x), width), juce::jlimit (0, room (y), height) };
}

juce::Rectangle<float> Region::shownPart (juce::Rectangle<int> area, const juce::Graphics& g)
{
    // A long region is cut down to what is being painted; the margin puts the cut edges outside
    // the clip area.
    constexpr int margin = 16;
    return area.getIntersection (g.getClipBounds().expanded (margin)).toFloat();
}

void Region::setZoom (float newZoom)
{
    zoom = newZoom;
    // A start of 96000 samples at 48000 Hz and a zoom of 50 gives 100 pixels.
    xPosition = pixelsRounded ((double) startPosition / sampleRate * zoom);
    placeAt (xPosition, 0, getWidth(), getHeight());
    updateThumb();

    // The dragger is shared, so the grid set here holds for the other regions too. A tempo of 0
    // would divide by zero, so the earlier grid stays then.
    if (dragger != nullptr)
        if (auto* project = Project::getInstance(); project != nullptr && project->tempo.load() > 0.0f)
            dragger->grid = (int) roundHalfAway (zoom * 30.0 / project->tempo.load());

    repaint();
}

void Region::setSampleOffset (juce::int64 position, bool keepPrevious, bool notify, bool alignToBuffer)
{
    const auto oldStart = startPosition;

    if (keepPrevious)
        previousStart = startPosition;

    startPosition = position < 1 ? 0 : position;

    // The start is rounded down to a whole buffer: with 128 samples, 1000 becomes 896.
    if (alignToBuffer)
        if (auto* project = Project::getInstance())
            if (const int size = project->bufferSize.load(); size > 0)
                startPosition -= startPosition % size;

    // Without keepPrevious both starts end up equal, so this has to follow the clamping and the
    // alignment.
    if (! keepPrevious)
        previousStart = startPosition;

    // Playback reads the start from the track's layout, whoever moves it.
    if (startPosition != oldStart)
        playbackChanged();

    if (notify)
        sendChangeMessage();
}

//==============================================================================
juce::String Region::lengthToText (juce::int64 numSamples, double tempo, double rate)
{
    if (numSamples < 1 || tempo <= 0.0 || rate <= 0.0)
        return "0.0.0";

    // A sixteenth is a quarter of a beat: 6000 samples at tempo 120 and 48000 Hz. 132000 samples
    // are 22 sixteenths, shown as "1.1.2", with four beats to the bar.
    const auto sixteenths = (juce::int64) std::llround ((double) numSamples / (60.0 / tempo * rate * 0.25));
    return juce::String (sixteenths / 16) + "." + juce::String ((sixteenths % 16) / 4) + "." + juce::String (sixteenths % 4);
}

std::optional<juce::int64> Region::lengthFromText (const juce::String& text, double tempo, double rate)
{
    if (tempo <= 0.0 || rate <= 0.0)
        return std::nullopt;

    const auto trimmed = text.trim();

    if (trimmed.isEmpty())
        return std::nullopt;

    const auto fields = juce::StringArray::fromTokens (trimmed, ".", {});

    // The leading optionally signed digits of a field; 0 when there are none.
    const auto fieldValue = [&] (int index) -> juce::int64
    {
        // Missing fields count as 0, so "2" means two bars.
        if (index >= fields.size())
            return 0;

        const auto field = fields[index];
        int i = 0;
        bool negative = false;

        if (i < field.length() && (field[i] == '-' || field[i] == '+'))
            negative = field[i++] == '-';

        juce::int64 value = 0;

        // Reading stops once the value reaches 1000000000, which keeps the value and the sum below
        // well inside 64 bits.
        for (; i < field.length() && juce::CharacterFunctions::isDigit (field[i]) && value < 1000000000; ++i)
            value = value * 10 + (field[i] - '0');

        return negative ? -value : value;
    };

    // Fields are summed without a range check, so "0.5.0" is 20 sixteenths, the same as "1.1.0". A
    // sum of 0 or less is no length, which is also how "0.0.0" reads back.
    const auto total = fieldValue (0) * 16 + fieldValue (1) * 4 + fieldValue (2);

    if (total <= 0)
        return std::nullopt;

    const auto samples = (juce::int64) std::llround ((double) total * (60.0 / tempo * rate * 0.25));
    return samples > 0 ? std::optional<juce::int64> (samples) : std::nullopt;
}

void Region::createProperties()
{
    // The listeners are removed before the values they were made for are replaced.
    nameListener.reset();
    lengthListener.reset();
    nameValue = std::make_unique<juce::Value> (name);
    lengthValue = std::make_unique<juce::Value> (juce::String ("0.0.0"));
    nameListener = std::make_unique<NameListener> (*this, *nameValue);
    lengthListener = std::make_unique<LengthListener> (*this, *lengthValue);
}

juce::Array<juce::PropertyComponent*>* Region::getProperties()
{
    // Clearing drops the earlier pointers without deleting the components, and new ones are made
    // on each call.
    propertyList.clear();
    nameValue->setValue (name);
    nameField = new juce::TextPropertyComponent (*nameValue, "Name", 16, false);
    propertyList.add (nameField);

    auto* project = Project::getInstance();
    // Without a project the tempo is 0, which is shown as "0.0.0".
    lengthValue->setValue (lengthToText (getNumSamples(), project != nullptr ? (double) project->tempo.load() : 0.0, sampleRate));
    lengthField = new juce::TextPropertyComponent (*lengthValue, "Length (bar.qrt.16th)", 16, false);
    propertyList.add (lengthField);
    return &propertyList;
}

//==============================================================================
void Region::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isMiddleButtonDown())
        return;

    // recordMoves() later compares against this start, so it is noted before the dragger can move
    // anything.
    dragStart = startPosition;

    if (dragger != nullptr)
    {
        dragger->handleMouseDown (this, e);

        // The press may have changed the selection, so the other regions are gathered after it.
        // Their starts are noted too, since the drag can move them along.
        for (auto* component : dragger->getSelectedComponents())
            if (auto* other = dynamic_cast<Region*> (component); other != nullptr && other != this)
                other->dragStart = other->startPosition;
    }

    if (auto* project = Project::getInstance(); project != nullptr && project->propertyView != nullptr)
        project->propertyView->selectionChanged (this);
}

void Region::mouseDrag (const juce::MouseEvent& e)
{
    if (e.mods.isMiddleButtonDown() || dragger == nullptr)
        return;

    dragger->handleMouseDrag (e);
}

void Region::mouseUp (const juce::MouseEvent& e)
{
    if (e.mods.isMiddleButtonDown())
        return;

    // The regions the gesture may have moved: the selection and this one.
    std::vector<juce::Component::SafePointer<Region>> moved;

    // The list is built before the dragger ends the gesture, because a click may deselect this
    // region there. Safe pointers turn null if a region is deleted meanwhile.
    if (dragger != nullptr)
        for (auto* component : dragger->getSelectedComponents())
            if (auto* region = dynamic_cast<Region*> (component))
                moved.emplace_back (region);

    if (std::none_of (moved.begin(), moved.end(), [this] (const auto& r) { return r.getComponent() == this; }))
        moved.emplace_back (this);

    if (dragger != nullptr)
        dragger->handleMouseUp (this, e);

    recordMoves (moved);
}

void Region::recordMoves (const std::vector<juce::Component::SafePointer<Region>>& regions)
{
    auto* project = Project::getInstance();
    auto* undo = project != nullptr ? project->getUndoManager() : nullptr;

    if (undo == nullptr)
        return;

    // One drag, one undo step, however many regions it moved.
    bool begun = false;

    for (const auto& entry : regions)
    {
        auto* region = entry.getComponent();

        // A region back at its old start adds no action, so a plain click leaves the undo history
        // alone.
        if (region == nullptr || region->startPosition == region->dragStart)
            continue;

        if (! begun)
            undo->beginNewTransaction();

        begun = true;
        // The undo manager takes ownership of the action and performs it at once, so the action
        // has to accept a region that already stands at its new start.
        undo->perform (new MoveRegionAction (region, region->dragStart, region->startPosition));
    }
}

bool Region::isOnTrack() const
{
    // Both are needed: someone to tell about playback changes and a parent holding the
    // neighbouring regions.
    return onPlaybackChanged != nullptr && getParentComponent() != nullptr;
}

std::vector<RegionPlacement::Span> Region::otherRegionSpans()
{
    std::vector<RegionPlacement::Span> spans;

    if (! isOnTrack())
        return spans;

    // Regions under the same parent count as neighbours. This region and empty ones are left out,
    // and the spans follow child order, not time.
    for (auto* child : getParentComponent()->getChildren())
        if (auto* other = dynamic_cast<Region*> (child); other != nullptr && other != this && other->getNumSamples() > 0)
            spans.push_back ({ other->startPosition, (juce::int64) other->getNumSamples() });

    return spans;
}
