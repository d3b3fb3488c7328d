/*
 * Rebuilds the arrangement's tracks from saved Track elements, using TrackIn modules that must
 * already be in the root. restore first pairs elements with bridges, then makes and fills one
 * track per pair, and last hands the elements of the restored tracks to the mixer strips. The
 * project's audio file table has to be filled beforehand, because audio regions look up their
 * paths there. Numbers pass through helpers that clamp or fall back, and lesser trouble is
 * collected in problems, but an unreadable audio file throws out of restore.
 */
#include "project/TracksFileReader.h"

#include "engine/MixerPanel.h"
#include "engine/PluginModule.h"
#include "engine/TrackIn.h"
#include "engine/TrackStripSlots.h"
#include "graph/Module.h"
#include "graph/Pin.h"
#include "NumberText.h"
#include "project/AudioManager.h"
#include "project/Project.h"
#include "project/Track.h"
#include "ui/arrangement/TrackNavigator.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <stdexcept>
#include <sys/stat.h>
#include <unordered_map>
#include <unordered_set>

namespace
{
    /** A whole number written in decimal, read like atoi but saturating
        instead of overflowing; text without digits gives 0. */
    juce::int64 parseWhole (const juce::String& text)
    {
        // Reading stops at the first character that is not a digit, so " -12.7" gives -12.
        auto p = text.getCharPointer();

        while (p.isWhitespace())
            ++p;

        bool negative = false;

        if (*p == '-' || *p == '+')
            negative = (p.getAndAdvance() == '-');

        constexpr juce::int64 limit = (juce::int64) 1000000000000000000;
        juce::int64 value = 0;

        for (; p.isDigit(); ++p)
        {
            const int digit = (int) (*p - '0');
            // The test comes before the multiplication, so the product cannot overflow. With value
            // at 10^17 and digit 5, (limit - 5) / 10 is just below value and the result becomes
            // limit; further digits keep it there.
            value = value > (limit - digit) / 10 ? limit : value * 10 + digit;
        }

        return negative ? -value : value;
    }

    // The fallback stands only for a missing attribute. One that is present but holds no digits
    // gives 0.
    juce::int64 whole (const juce::ValueTree& e, const juce::Identifier& name, juce::int64 fallback)
    {
        return e.hasProperty (name) ? parseWhole (e.getProperty (name).toString()) : fallback;
    }

    // Clamping before the cast keeps large values from wrapping: 3000000000 becomes 2147483647.
    int whole32 (const juce::ValueTree& e, const juce::Identifier& name, int fallback)
    {
        return (int) juce::jlimit ((juce::int64) std::numeric_limits<int>::min(),
                                   (juce::int64) std::numeric_limits<int>::max(), whole (e, name, fallback));
    }

    /** A finite double, or none when absent or not finite. */
    std::optional<double> real (const juce::ValueTree& e, const juce::Identifier& name)
    {
        if (! e.hasProperty (name))
            return std::nullopt;

        const auto value = NumberText::toDouble (e.getProperty (name).toString());
        return std::isfinite (value) ? std::optional<double> (value) : std::nullopt;
    }

    // A missing attribute is false. For text, JUCE's conversion accepts a nonzero number, "true"
    // or "yes".
    bool flag (const juce::ValueTree& e, const juce::Identifier& name)
    {
        return e.hasProperty (name) && (bool) e.getProperty (name);
    }

    int pixels (double value)
    {
        // The value is limited before the cast, since converting a double outside the int range is
        // undefined. Stopping at half the range leaves room to add a position to the width.
        return (int) juce::jlimit (0.0, (double) std::numeric_limits<int>::max() / 2, std::round (value));
    }

    /** The saved on-screen widths, once the track's zoom has laid its new regions out. */
    void applyWidths (Track& track, size_t first, const std::vector<int>& widths)
    {
        const auto& regions = track.getRegions();

        // widths[k] belongs to regions[first + k], so the new regions must sit at the end of the
        // track's list in the order they were made.
        for (size_t k = 0; k < widths.size() && first + k < regions.size(); ++k)
        {
            auto& region = *regions[first + k];

            // A width of 0 means that none was saved, and the region keeps the size the layout
            // gave it.
            if (widths[k] <= 0 || widths[k] == region.getWidth())
                continue;

            region.boundsGuard = true;   // a restored size is no resize gesture
            region.setSize (widths[k], region.getHeight());
            region.boundsGuard = false;
        }
    }

    // Lists the bridges in the order of the root's module list, without looking inside nested
    // modules. pairTrackIns relies on this order for elements that name no index.
    std::vector<TrackIn*> rootTrackIns (Module& root)
    {
        std::vector<TrackIn*> bridges;

        if (root.modules != nullptr)
            for (auto* module : *root.modules)
                if (auto* bridge = dynamic_cast<TrackIn*> (module))
                    bridges.push_back (bridge);

        return bridges;
    }

    /** Hex digit pairs to bytes; none for odd lengths or other characters. */
    std::optional<juce::MemoryBlock> hexBytes (const juce::String& text)
    {
        // loadFromHexString skips characters that are not hex digits, so stray text has to be
        // refused before the call or it would silently yield other bytes.
        if (text.isEmpty() || text.length() % 2 != 0 || ! text.containsOnly ("0123456789abcdefABCDEF"))
            return std::nullopt;

        juce::MemoryBlock block;
        block.loadFromHexString (text);
        return block;
    }

    /** A whole, valid MIDI message of the kinds that have no type word. */
    std::optional<juce::MidiMessage> rawMessage (const juce::String& text, double time)
    {
        const auto bytes = hexBytes (text);

        if (! bytes.has_value() || bytes->getSize() > (size_t) (1 << 20))
            return std::nullopt;

        // Reading data[0] is valid because hexBytes accepts only non-empty text of even length,
        // which gives at least one byte.
        const auto* data = static_cast<const juce::uint8*> (bytes->getData());
        const int size = (int) bytes->getSize();
        const int status = data[0];

        // The message must bring its own status byte; running status is not accepted.
        if (status < 0x80)
            return std::nullopt;

        // Bytes between the first and the last must be data bytes. The last is left to the
        // branches below, because a SysEx message ends in 0xf7.
        for (int k = 1; k < size - 1; ++k)
            if (data[k] >= 0x80)
                return std::nullopt;

        if (status == 0xf0)
        {
            if (size < 2 || data[size - 1] != 0xf7)
                return std::nullopt;
        }
        else
        {
            // The length must match the status byte exactly: "c005" passes as a two-byte program
            // change, while "c0" and "c00505" are refused.
            if (juce::MidiMessage::getMessageLengthFromFirstByte ((juce::uint8) status) != size
                || (size > 1 && data[size - 1] >= 0x80))
                return std::nullopt;
        }

        return juce::MidiMessage (data, size, time);
    }
}

//==============================================================================
TracksFileReader::TracksFileReader (TrackNavigator& navigatorToUse, Module& rootToUse, MixerPanel* panel, double rate)
    : navigator (navigatorToUse), root (rootToUse), mixerPanel (panel), sampleRate (rate)
{
}

std::vector<TracksFileReader::Pairing> TracksFileReader::pairTrackIns (const juce::ValueTree& tracksRoot, Module& root,
                                                                       juce::StringArray& problems)
{
    const auto bridges = rootTrackIns (root);
    std::unordered_map<juce::int64, TrackIn*> byIndex;

    for (auto* bridge : bridges)
        byIndex.emplace (bridge->index, bridge);   // the first module with an index keeps it

    std::unordered_set<TrackIn*> taken;
    std::vector<Pairing> pairings;
    const int count = tracksRoot.getNumChildren();

    // Reading ends at the first child that is not a Track, so the track elements must stand
    // together at the start.
    for (int i = 0; i < count; ++i)
    {
        const auto element = tracksRoot.getChild (i);

        if (! element.hasType ("Track"))
            break;

        TrackIn* bridge = nullptr;

        if (element.hasProperty ("trackInIndex"))
        {
            // An index that matches no module leaves the track out. It does not fall back to the
            // position, which could bind the track to an unrelated bridge.
            const auto found = byIndex.find (whole (element, "trackInIndex", -1));

            if (found != byIndex.end())
                bridge = found->second;
            else
                problems.add ("Track " + juce::String (i + 1) + " names no TrackIn module (trackInIndex="
                              + element.getProperty ("trackInIndex").toString() + ")");
        }
        else if (i < (int) bridges.size())
        {
            // The position counts every Track element before this one, including those that name
            // an index.
            bridge = bridges[(size_t) i];
        }

        if (bridge == nullptr)
            continue;

        // A bridge serves one track, and the earlier element wins. If the first track takes bridge
        // 7 by position and the second names trackInIndex 7, the second is reported and left out.
        if (! taken.insert (bridge).second)
        {
            problems.add ("Track " + juce::String (i + 1) + " names a TrackIn module that another track took");
            continue;
        }

        pairings.push_back ({ bridge, element });
    }

    return pairings;
}

juce::StringArray TracksFileReader::restore (const juce::ValueTree& tracksRoot)
{
    // Cleared so that the returned list covers this call only.
    problems.clear();
    auto pairings = pairTrackIns (tracksRoot, root, problems);
    std::vector<Pairing> bound;

    // An exception from restoreTrack is not caught here: it reaches the caller, and the tracks
    // added so far stay in the navigator.
    for (const auto& pairing : pairings)
        if (restoreTrack (pairing) != nullptr)
            bound.push_back (pairing);

    // Only pairs whose track was made take part. bindStrips dereferences the panel, so this check
    // is its precondition.
    if (mixerPanel != nullptr)
        bindStrips (bound);

    for (const auto& problem : problems)
        juce::Logger::writeToLog ("openTracks: " + problem);

    return problems;
}

Track* TracksFileReader::restoreTrack (const Pairing& pairing)
{
    const auto& element = pairing.element;
    const auto typeText = element.getProperty ("type").toString();
    Track::Type type;

    // The type is settled before addTrack, so an element with an unknown type leaves no empty
    // track behind.
    if (typeText == "audio")
        type = Track::AUDIO;
    else if (typeText == "midi")
        type = Track::MIDI;
    else if (typeText == "instrument")
        type = Track::INSTRUMENT;
    else
        return nullptr;

    auto* track = navigator.addTrack (type, sampleRate);

    if (track == nullptr)
        return nullptr;

    pairing.trackIn->bindTrack (track);
    pairing.trackIn->type = (int) type;

    const auto name = element.getProperty ("name").toString();
    track->setName (name);

    if (type == Track::AUDIO)
    {
        loadAudioRegions (element, *track);
    }
    else
    {
        // The stored channel is read back into midiChannelValue so that both hold the same number;
        // a missing attribute gives 0.
        track->midiChannel = whole32 (element, "midiChannel", 0);
        track->midiChannelValue = track->midiChannel.load();

        if (type == Track::MIDI)
        {
            track->interfaceName = element.getProperty ("interface").toString();
            track->sendChangeMessage();
        }
        else
        {
            // Kept so that the file comes back as it was written.
            track->pluginName = element.getProperty ("plugin").toString();
        }

        // Only instrument tracks search the patch. When no plugin is reachable the track simply
        // stays without an instrument.
        if (auto* plugin = type == Track::INSTRUMENT ? findInstrument (*pairing.trackIn, root) : nullptr)
        {
            track->setInstrument (plugin);
            track->rebuildAutomationParamIdCache();
        }

        loadMidiRegions (element, *track, sampleRate);
    }

    // Written again after the regions and the instrument are in, so that a saved name has the last
    // word. An empty one leaves the name the track has by then.
    if (name.isNotEmpty())
        track->setName (name);

    juce::Logger::writeToLog ("Loading track " + track->name);

    if (const auto automation = element.getChildWithName ("Automation"); automation.isValid())
    {
        track->automation.fromValueTree (automation);
        track->automationChanged();
    }

    // A missing or negative bus sets no target. The parameter is limited to 0..3 before the cast
    // to the enum, so 9 becomes 3.
    if (const auto bus = whole (element, "busAutoBus", -1); bus >= 0)
        track->setBusAutomationTarget (bus, (Track::BusParam) juce::jlimit (0, 3, whole32 (element, "busAutoParam", 0)));

    track->setBusAutomationVisible (flag (element, "busAutoVisible"));
    restoreSends (element, *track);
    return track;
}

void TracksFileReader::restoreSends (const juce::ValueTree& element, Track& track)
{
    // Without a Sends child this is an invalid tree, which has no children, and the loop does not
    // run.
    const auto sends = element.getChildWithName ("Sends");

    for (const auto& send : sends)
    {
        if (! send.hasType ("Send"))
            continue;

        const auto bus = whole (send, "busModuleIndex", -1);

        if (bus < 0)
            continue;

        // A missing or non-finite amount counts as 1.0, and other values are limited to 0..1, so
        // 2.5 also becomes 1.0.
        const auto amount = real (send, "amount").value_or (1.0);

        // A refused send is taken to mean that the track is full, so the loop ends with one
        // message instead of one per remaining send.
        if (! track.addSend (bus, (float) juce::jlimit (0.0, 1.0, amount)))
        {
            problems.add ("track \"" + track.name + "\" has more sends than a track holds; the rest are left out");
            break;
        }
    }
}

//==============================================================================
void TracksFileReader::checkAudioFile (const juce::String& path)
{
    // Throws, so nothing after a call to fail() runs; the checks below can rely on the earlier
    // ones having passed.
    const auto fail = [&path] { throw std::runtime_error (("Could not create reader for file: " + path).toStdString()); };

    if (path.isEmpty() || path.length() > 4096 || ! juce::File::isAbsolutePath (path))
        fail();

    // Only a regular file: a device or a pipe named by a file would block or never end.
    struct stat info {};

    // stat follows symbolic links, so a link to a regular file passes.
    if (::stat (path.toRawUTF8(), &info) != 0 || ! S_ISREG (info.st_mode))
        fail();

    const juce::File file (path);
    auto* formats = AudioManager::getInstance()->getFormatManager();
    std::unique_ptr<juce::AudioFormatReader> reader (formats != nullptr ? formats->createReaderFor (file) : nullptr);

    // The channel count is tested for 0 before it is used as a divisor. Comparing the length with
    // a quotient avoids an overflowing product: stereo needs 8 bytes per sample frame, so the
    // limit is maxDecodedBytes / 8 frames.
    if (reader == nullptr || reader->numChannels == 0 || reader->numChannels > 64 || reader->lengthInSamples <= 0
        || reader->lengthInSamples > maxDecodedBytes / (juce::int64) (sizeof (float) * reader->numChannels))
        fail();
}

void TracksFileReader::loadAudioRegions (const juce::ValueTree& element, Track& track)
{
    auto* project = Project::getInstance();
    // The region list is found by position, not by tag, so it must be the first child of the Track
    // element.
    const auto list = element.getChild (0);
    std::vector<std::unique_ptr<Region>> made;
    std::vector<int> widths;

    for (const auto& entry : list)
    {
        const auto refId = entry.getProperty ("clipRefId").toString();

        // The entry is skipped before anything is stored, which keeps made and widths the same
        // length.
        if (refId.isEmpty())
            continue;

        juce::Logger::writeToLog (refId);
        juce::String path;

        if (project != nullptr)
            path = project->audioFiles[refId];   // an unknown id enters the table with no path

        // An id without a path fails here, as an empty path is refused. The exception ends the
        // whole restore, and the regions made so far are freed with the vector because the track
        // has not adopted them yet.
        checkAudioFile (path);

        if (track.formatManager == nullptr)
            throw std::runtime_error (("Could not create reader for file: " + path).toStdString());

        const auto offset = juce::jmax ((juce::int64) 0, (juce::int64) whole32 (entry, "sampleOffset", 0));
        auto region = std::make_unique<AudioRegion> (juce::File (path), refId, *track.formatManager, sampleRate);
        region->dragger = track.dragger;
        region->setSampleOffset (offset, false, false, false);
        region->setThumbnailBounds (new juce::Rectangle<int> (0, 0, region->getWidth(), track.getHeight()));
        region->thumbDirty = true;
        region->setLoopCount (0);

        // The saved name stands (a bounce or an edit names its region); without one the file's name does.
        if (entry.hasProperty ("name"))
            region->name = entry.getProperty ("name").toString();

        const auto numSamples = juce::jlimit ((juce::int64) 0, (juce::int64) std::numeric_limits<int>::max(),
                                              whole (entry, "numSamples", 0));
        int width = whole32 (entry, "width", 0);

        // zoom acts as pixels per second: 96000 samples at 48000 Hz and zoom 50 give 100 pixels.
        // The saved width serves only when the sample count, zoom or rate is not positive.
        if (numSamples > 0 && track.zoom > 0.0f && sampleRate > 0.0)
            width = pixels ((double) numSamples * track.zoom / sampleRate);

        region->trimOffset = juce::jmax ((juce::int64) 0, whole (entry, "sourceStartSample", 0));

        // Without a usable count, the region keeps the length it was constructed with.
        if (numSamples > 0)
            region->length = numSamples;

        if (const auto tempo = real (entry, "referenceTempo"))
            region->setReferenceTempo (juce::jlimit (30.0, 300.0, *tempo));

        region->followTempo = flag (entry, "followTempo");

        // The Value object may be absent; where it exists, it is brought in line with the plain
        // field.
        if (region->followTempoValue != nullptr)
            region->followTempoValue->setValue (region->followTempo);

        if (const auto pitch = real (entry, "pitch"))
        {
            region->pitch = (float) juce::jlimit (-12.0, 12.0, *pitch);

            if (region->pitchValue != nullptr)
                region->pitchValue->setValue ((double) region->pitch);
        }

        if (const auto gain = real (entry, "gain"))
            region->setGain ((float) juce::jlimit (0.0, 4.0, *gain));

        // Needs followTempo and referenceTempo, so both must be set above. The tolerance skips the
        // stretch when the tempos agree: a 120 region in a 120 project is left alone, while in a
        // 90 project it is stretched.
        if (project != nullptr && region->followTempo
            && std::abs (region->referenceTempo - (double) project->tempo.load()) > 1e-4)
            region->applyTempoStretch ((double) project->tempo.load(), sampleRate);

        widths.push_back (width);
        made.push_back (std::move (region));
    }

    // Taken before adoption, while the size still equals the index the first new region will get.
    // Reading it afterwards would make applyWidths run past the new regions.
    const auto first = track.getRegions().size();
    track.adoptRegions (std::move (made));
    applyWidths (track, first, widths);
}

void TracksFileReader::loadMidiRegions (const juce::ValueTree& trackElement, Track& track, double sampleRate)
{
    const auto list = trackElement.getChild (0);
    std::vector<std::unique_ptr<Region>> made;
    std::vector<int> widths;

    for (const auto& entry : list)
    {
        const auto offset = (juce::int64) whole32 (entry, "sampleOffset", 0);
        const auto length = juce::jmax (0, whole32 (entry, "numSamples", 0));
        auto region = std::make_unique<MidiRegion> (offset, length, sampleRate, track.dragger);
        region->setLoopCount (0);
        region->sourceStartSample = juce::jmax ((juce::int64) 0, whole (entry, "sourceStartSample", 0));

        MidiRegion::Messages messages;
        // The events are the children of the entry's first child, again found by position.
        const auto events = entry.getChild (0);
        messages.reserve ((size_t) events.getNumChildren());

        // An event that cannot be read is dropped without a message, and the region keeps the
        // others.
        for (const auto& event : events)
            if (auto message = readEvent (event))
                messages.push_back (*message);

        region->setMessageList (std::move (messages));
        // The saved width is used as it stands here, with no calculation from the sample count; 0
        // leaves the layout's width.
        widths.push_back (juce::jmax (0, whole32 (entry, "width", 0)));
        made.push_back (std::move (region));
    }

    const auto first = track.getRegions().size();
    track.adoptRegions (std::move (made));
    applyWidths (track, first, widths);
}

std::optional<juce::MidiMessage> TracksFileReader::readEvent (const juce::ValueTree& event)
{
    // Trimming and lowercasing make " NoteOn " match "noteon".
    const auto word = event.getProperty ("type").toString().trim().toLowerCase();
    // A missing channel reads as 0 and is raised to 1, because JUCE's channel numbers run from 1
    // to 16.
    const int channel = juce::jlimit (1, 16, whole32 (event, "channel", 0));
    const auto time = (double) whole (event, "timestamp", 0);
    // The mask wraps instead of limiting: note 130 becomes 2, whereas a velocity of 130 is limited
    // to 127.
    const auto noteNumber = whole32 (event, "note", 0) & 0x7f;

    const auto velocityByte = [&event]
    {
        const auto velocity = real (event, "velocity").value_or (0.0);
        // The cast to uint8 selects JUCE's overload for velocities of 0..127; a float would be
        // taken as a 0..1 scale.
        return (juce::uint8) juce::jlimit (0.0, 127.0, std::round (velocity));
    };

    std::optional<juce::MidiMessage> message;

    // A known type word takes precedence over a raw attribute, which is consulted only when no
    // word matches. An event with neither gives none.
    if (word == "noteon")
        message = juce::MidiMessage::noteOn (channel, noteNumber, velocityByte());
    else if (word == "noteoff")
        message = juce::MidiMessage::noteOff (channel, noteNumber, velocityByte());
    else if (word == "control")
        message = juce::MidiMessage::controllerEvent (channel, whole32 (event, "controller", 0) & 0x7f,
                                                      whole32 (event, "value", 0) & 0x7f);
    else if (word == "pitch")
        message = juce::MidiMessage::pitchWheel (channel, whole32 (event, "pitch", 0) & 0x3fff);
    else if (event.hasProperty ("raw"))
        return rawMessage (event.getProperty ("raw").toString(), time);

    // Typed messages get their time here; rawMessage has already put it into the message it
    // returns.
    if (message.has_value())
        message->setTimeStamp (time);

    return message;
}

std::vector<TracksFileWriter::Marker> TracksFileReader::readMarkers (const juce::ValueTree& markers)
{
    std::vector<TracksFileWriter::Marker> list;
    list.reserve ((size_t) markers.getNumChildren());

    // Each child becomes a marker whatever its tag, so the caller must pass a tree that holds
    // markers only.
    for (const auto& element : markers)
    {
        TracksFileWriter::Marker marker;
        marker.position = real (element, "position").value_or (0.0);
        // The default covers a missing attribute only; a name saved as empty stays empty.
        marker.name = element.hasProperty ("name") ? element.getProperty ("name").toString() : juce::String ("Marker");
        marker.loop = element.getProperty ("type").toString() == "loop";
        const auto repeats = whole32 (element, "loopRepeats", 1);
        // Counts below 2 all mean a single pass: 0 and -3 become 1, while 4 stays 4.
        marker.loopRepeats = repeats < 2 ? 1 : repeats;
        list.push_back (marker);
    }

    return list;
}

//==============================================================================
PluginModule* TracksFileReader::findInstrument (TrackIn& trackIn, Module& root)
{
    // The search starts from the pin at index 5, so the bridge needs at least six pins. Reordering
    // a TrackIn's pins would change which cables are followed.
    if (trackIn.pins.size() <= 5 || trackIn.pins[5] == nullptr || root.modules == nullptr)
        return nullptr;

    // Connection lists name pins, so this map leads from a pin to its module. It covers the root's
    // direct children only, and a pin of any other module ends that path.
    std::unordered_map<const Pin*, Module*> owner;

    for (auto* module : *root.modules)
        if (module != nullptr)
            for (auto* pin : module->pins)
                if (pin != nullptr)
                    owner.emplace (pin, module);

    // Taking pins from the back makes this a depth-first search that tries the last connection
    // first. With two plugins wired directly to the bridge, the one connected last is returned.
    std::vector<Pin*> stack (trackIn.pins[5]->connections.begin(), trackIn.pins[5]->connections.end());
    std::unordered_set<const Pin*> visitedPins;
    std::unordered_set<const Module*> visitedModules;

    while (! stack.empty())
    {
        auto* pin = stack.back();
        stack.pop_back();

        // The two visited sets make the search end even when modules are wired in a loop.
        if (pin == nullptr || ! visitedPins.insert (pin).second)
            continue;

        const auto found = owner.find (pin);

        if (found == owner.end() || ! visitedModules.insert (found->second).second)
            continue;

        if (auto* plugin = dynamic_cast<PluginModule*> (found->second))
            return plugin;

        // A module that is no plugin passes the search on through its event outputs alone, so an
        // instrument behind a MIDI effect is found, but one reached only by an audio cable is not.
        for (auto* out : found->second->pins)
            if (out != nullptr && out->direction == Terminal::OUT && out->getType() == Terminal::EVENT)
                stack.insert (stack.end(), out->connections.begin(), out->connections.end());
    }

    return nullptr;
}

//==============================================================================
void TracksFileReader::bindStrips (const std::vector<Pairing>& pairings)
{
    std::unordered_map<const TrackIn*, juce::ValueTree> elementOf;

    for (const auto& pairing : pairings)
    {
        // Slot lists longer than a strip's inserts say nothing more.
        auto element = pairing.element;
        auto slots = element.getChildWithName ("FXSlots");

        if (slots.getNumChildren() > maxSlotEntries)
        {
            // Copies of a ValueTree share their data, so trimming in place would alter the
            // caller's project tree. Both the slot list and the element are therefore deep copies
            // before they change.
            auto trimmed = slots.createCopy();

            // Entries go from the end, so the first maxSlotEntries keep their order.
            while (trimmed.getNumChildren() > maxSlotEntries)
                trimmed.removeChild (trimmed.getNumChildren() - 1, nullptr);

            element = element.createCopy();
            element.removeChild (element.getChildWithName ("FXSlots"), nullptr);
            element.appendChild (trimmed, nullptr);
            problems.add ("FXSlots of \"" + pairing.element.getProperty ("name").toString()
                          + "\" hold more entries than a strip has slots; the rest are left out");
        }

        elementOf[pairing.trackIn] = element;
    }

    // A bridge without a restored track gets an invalid tree, which tells it apart from one that
    // has a saved element.
    const auto bound = TrackStripSlots::bindStrips (*mixerPanel, root, [&elementOf] (const TrackIn& bridge)
    {
        const auto found = elementOf.find (&bridge);
        return found != elementOf.end() ? found->second : juce::ValueTree();
    });

    // A failure to bind strips is only reported; the tracks restored before it remain.
    if (bound.failed())
        problems.addLines (bound.getErrorMessage());
}
