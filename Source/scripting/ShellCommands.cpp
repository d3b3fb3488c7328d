/*
 * Implements the shell's commands as handlers that turn a list of words into a reply text. Each
 * handler that takes words checks their number first, so an incomplete line is answered before
 * anything changes. Region commands start from the navigator's current track and find a region by
 * a sample position it covers, either typed or the play position. Export, stop and run work on the
 * same engine flag; export also puts the patch's TrackIn modules into bounce mode before handing
 * the work to the host.
 */
#include "scripting/ShellCommands.h"

#include "scripting/ShellTrackBuilder.h"

#include "engine/AudioEngine.h"
#include "engine/BounceThread.h"
#include "engine/MasterChannelPanel.h"
#include "engine/MixerPanel.h"
#include "engine/PluginManager.h"
#include "engine/TrackIn.h"
#include "graph/Module.h"
#include "project/MidiRegion.h"
#include "NumberText.h"
#include "project/Region.h"
#include "project/Track.h"
#include "ui/arrangement/TrackNavigator.h"
#include "ui/patch/SynthEditor.h"

#include <cctype>
#include <cmath>
#include <limits>

namespace
{
std::string regionLine (Region& region)
{
    return ("Region " + juce::String (region.getStartPosition()) + " - " + juce::String (region.getNumSamples())).toStdString();
}

/** The first region of the track, in track order, that covers the sample position. */
Region* regionCovering (const Track& track, juce::int64 position)
{
    // The end is exclusive: a region at 1000 with 500 samples covers 1000 to 1499, and 1500
    // already belongs to a region that follows directly. A region of length 0 covers nothing. The
    // pointer returned is still owned by the track.
    for (const auto& region : track.getRegions())
    {
        const auto start = region->getStartPosition();

        if (start <= position && position < start + region->getNumSamples())
            return region.get();
    }

    return nullptr;
}

const std::string noTrack = "Error: No track selected.";
const std::string noArguments = "Error: No arguments provided.";
const std::string unknownArgument = "Error: Unknown argument.";
} // namespace

// Members are initialised in the order of their declaration, host before trackBuilder, so the
// builder is given the filled member and not the moved-from parameter.
ShellCommands::ShellCommands (ShellHost hostToUse)
    : host (std::move (hostToUse)), trackBuilder (std::make_unique<ShellTrackBuilder> (host))
{
}

// Defaulted here because the header only forward-declares ShellTrackBuilder, and the unique_ptr
// needs the complete type to delete it.
ShellCommands::~ShellCommands() = default;

void ShellCommands::registerCommands (CommandParser& parser)
{
    // help walks the parser's help texts when it is called, not at registration, so its list
    // reflects the table at that moment.
    auto* parserPointer = &parser;
    parser.registerCommand ("help", [this, parserPointer] (const auto&) { return help (*parserPointer); }, "Show help.");
    parser.registerCommand ("scan", [this] (const auto&) { return scan(); }, "Start plugin scan.");
    parser.registerCommand ("add", [this] (const auto& args) { return add (args); },
                            "Add tracks and regions\n.Available options are midi, audio and midiregion.\n"
                            "Adding a midi region requires 2 arguments samplepos and position in samples.");
    parser.registerCommand ("list", [this] (const auto& args) { return list (args); }, "List regions of current track.");
    parser.registerCommand ("set", [this] (const auto& args) { return set (args); }, "set [sample in region][samplepos]");
    parser.registerCommand ("get", [this] (const auto& args) { return get (args); }, "Gets a value.");
    parser.registerCommand ("export", [this] (const auto& args) { return exportAudio (args); }, "Export track as audio.");
    parser.registerCommand ("stop", [this] (const auto&) { return stop(); }, "Stop the audio engine.");
    parser.registerCommand ("run", [this] (const auto&) { return run(); }, "Start the audio engine.");
}

//==============================================================================
int ShellCommands::readInteger (const std::string& word)
{
    size_t i = 0;

    // The cast matters: std::isspace is undefined for negative values, which a plain char can hold
    // for bytes of UTF-8 text.
    while (i < word.size() && std::isspace ((unsigned char) word[i]))
        ++i;

    bool negative = false;

    // At most one sign is consumed. In "--5" the second minus stops the digit loop at once and the
    // result is 0.
    if (i < word.size() && (word[i] == '+' || word[i] == '-'))
        negative = word[i++] == '-';

    juce::int64 value = 0;
    // One more than the largest int, 2147483648, is the magnitude of the smallest int.
    // "-2147483648" therefore survives exactly, while "2147483648" is brought down to 2147483647
    // by the final jlimit.
    constexpr juce::int64 limit = (juce::int64) std::numeric_limits<int>::max() + 1;

    // Capping after every digit keeps the next step at 21474836489 or less, far inside 64 bits,
    // however many digits the word has.
    for (; i < word.size() && word[i] >= '0' && word[i] <= '9'; ++i)
        value = juce::jmin (limit, value * 10 + (word[i] - '0'));

    return (int) juce::jlimit ((juce::int64) std::numeric_limits<int>::min(), (juce::int64) std::numeric_limits<int>::max(),
                               negative ? -value : value);
}

double ShellCommands::readDecimal (const std::string& word)
{
    return NumberText::toDouble (juce::String::fromUTF8 (word.c_str()));
}

//==============================================================================
std::string ShellCommands::help (const CommandParser& parser) const
{
    std::string reply = "Available commands:\n";

    for (const auto& [name, text] : parser.helpTexts)
        reply += "- " + name + ": " + text + "\n";

    return reply;
}

std::string ShellCommands::scan()
{
    // The host's callback takes precedence; without one the plug-in manager scans directly, with
    // no window.
    if (host.openPluginScan)
        host.openPluginScan();
    else
        PluginManager::getInstance()->scanPlugins();

    return "Plugin scan started.";
}

std::string ShellCommands::add (const CommandParser::Arguments& args)
{
    if (args.empty())
        return noArguments;

    const auto& kind = args[0];

    if (kind == "audio")
    {
        trackBuilder->addAudioTrack();
        return "Audio track added.";
    }

    if (kind == "midi")
    {
        trackBuilder->addMidiTrack();
        return "MIDI track added.";
    }

    if (kind == "instrument")
    {
        if (args.size() < 2)
            return "Error: Missing instrument name.";

        trackBuilder->addInstrumentTrack (juce::String::fromUTF8 (args[1].c_str()));
        return "Instrument track added.";
    }

    if (kind == "midiregion")
    {
        if (args.size() < 3)
            return "Error: Missing arguments for MIDI region.";

        auto* track = currentTrack();

        if (track == nullptr)
            return noTrack;

        // Words without leading digits read as 0, so "add midiregion x y" passes two zeros instead
        // of being refused.
        track->addMidiRegion (Region::currentDeviceRate(), readInteger (args[1]), readInteger (args[2]));
        return "MIDI region added.";
    }

    return unknownArgument;
}

std::string ShellCommands::list (const CommandParser::Arguments& args) const
{
    if (args.empty())
        return noArguments;

    // The kind is checked before the track, so a misspelt word is reported as such even when no
    // track is selected.
    if (args[0] != "regions" && args[0] != "messages")
        return unknownArgument;

    auto* track = currentTrack();

    if (track == nullptr)
        return noTrack;

    std::string reply;

    if (args[0] == "regions")
    {
        // A track without regions gives an empty reply, not an error.
        for (const auto& region : track->getRegions())
            reply += regionLine (*region) + "\n";

        return reply;
    }

    // Only a MIDI region has messages to list; any other counts as none found.
    auto* region = dynamic_cast<MidiRegion*> (regionCovering (*track, track->playPosition.load()));

    if (region == nullptr)
        return "Error: No region found.";

    for (const auto& message : region->getMessageList())
        reply += ("Message at " + juce::String (message.getTimeStamp()) + " - " + message.getDescription() + "\n").toStdString();

    return reply;
}

std::string ShellCommands::set (const CommandParser::Arguments& args)
{
    if (args.size() < 3)
        return "Error: Missing arguments.";

    if (args[0] == "track")
    {
        const auto& setting = args[1];

        if (setting == "volume")
        {
            const auto volume = (float) readDecimal (args[2]);

            // Tested after narrowing to float, so a value such as 1e39, finite as a double, is
            // refused along with infinity and NaN.
            if (! std::isfinite (volume))
                return "Error: Invalid value.";

            auto* editor = host.patchEditor;
            // A missing editor or mixer panel becomes an empty list, which lets the single check
            // below cover every case without a strip.
            const auto strips = editor != nullptr && editor->mixerPanel != nullptr ? editor->mixerPanel->getChannels()
                                                                                    : std::vector<MasterChannelPanel*>();

            if (strips.empty() || strips.front() == nullptr)
                return "Error: No mixer channel.";

            strips.front()->setVolume (volume);
            return "Volume set.";
        }

        // These settings are recognised only to give a clearer answer than the one for an unknown
        // word.
        if (setting == "pan" || setting == "mute" || setting == "solo")
            return "Error: Track " + setting + " cannot be set from the shell.";

        return unknownArgument;
    }

    auto* track = currentTrack();

    if (track == nullptr)
        return noTrack;

    // In this form args[2] is a sample position inside the wanted region and args[1] the new
    // sample offset: with 200 and 48000, the region covering 48000 gets offset 200.
    auto* region = regionCovering (*track, readInteger (args[2]));

    if (region == nullptr)
        return "Error: Region not found.";

    region->setSampleOffset (readInteger (args[1]), false, false, true);
    return "Region updated.";
}

std::string ShellCommands::get (const CommandParser::Arguments& args) const
{
    if (args.empty())
        return noArguments;

    if (args[0] != "currentregion" && args[0] != "region")
        return unknownArgument;

    auto* track = currentTrack();

    if (track == nullptr)
        return noTrack;

    if (args[0] == "currentregion")
    {
        auto* region = regionCovering (*track, track->playPosition.load());
        return region != nullptr ? regionLine (*region) : "Error: Current region not found.";
    }

    if (args.size() < 2)
        return "Error: Missing region index.";

    // The word is a sample position, not an ordinal: "get region 48000" describes the region that
    // covers sample 48000.
    auto* region = regionCovering (*track, readInteger (args[1]));
    return region != nullptr ? regionLine (*region) : "Error: Region not found.";
}

std::string ShellCommands::exportAudio (const CommandParser::Arguments& args)
{
    if (args.size() < 2)
        return noArguments;

    auto* engine = host.engine;
    const auto path = juce::String::fromUTF8 (args[0].c_str());
    const auto seconds = (float) readDecimal (args[1]);
    // The rate is needed only for the length limit, so a usual value stands in until an engine
    // reports one. At 48000 Hz, 10 seconds count as 480000 frames.
    const double rate = engine != nullptr && engine->sampleRate > 0.0 ? engine->sampleRate : 44100.0;

    // The finite test is essential: NaN makes both comparisons false and would pass them.
    // Multiplying as double keeps the frame count from overflowing an integer.
    if (! std::isfinite (seconds) || seconds <= 0.0f || (double) seconds * rate > (double) BounceThread::maxFrames)
        return "Error: Invalid length.";

    // Must come before the juce::File is built, since its constructor expects an absolute path.
    if (! juce::File::isAbsolutePath (path))
        return "Error: The output path must be absolute.";

    const juce::File file (path);

    if (file.isDirectory() || ! file.getParentDirectory().isDirectory())
        return "Error: Cannot write " + file.getFullPathName().toStdString() + ".";

    // Together with the bounce check below, this is the last refusal before any flag changes, so
    // none of the early returns has anything to undo. The loops further down rely on patchEditor
    // being set.
    if (engine == nullptr || ! host.startExport || host.patchEditor == nullptr)
        return "Error: Export could not start.";

    if (engine->bounce.load())
        return "Error: An export is already running.";

    // Remembered so that a failed start puts the engine back as it was; an engine the user had
    // stopped must not come back running.
    const bool wasRunning = engine->engineRunning.load();
    engine->engineRunning = false;
    engine->bounce = true;

    // Only the root's direct children are visited, and the cast skips every module that is not a
    // TrackIn.
    for (auto* child : *host.patchEditor->root->modules)
        if (auto* bridge = dynamic_cast<TrackIn*> (child))
            bridge->bounceMode = true;

    // startExport returns once its thread is running, so on success the flags stay set beyond this
    // call. On failure they are all undone here: the modules first, then bounce, and the running
    // flag last.
    if (const auto started = host.startExport (file, (double) seconds); started.failed())
    {
        for (auto* child : *host.patchEditor->root->modules)
            if (auto* bridge = dynamic_cast<TrackIn*> (child))
                bridge->bounceMode = false;

        engine->bounce = false;
        engine->engineRunning = wasRunning;
        return "Error: Export could not start: " + started.getErrorMessage().toStdString();
    }

    return "Export finished.";
}

Track* ShellCommands::currentTrack() const
{
    // Null also stands for a host without a navigator; callers turn it into the "No track
    // selected" reply.
    return host.navigator != nullptr ? host.navigator->getCurrentTrack() : nullptr;
}

std::string ShellCommands::stop()
{
    // This is the flag exportAudio saves and clears; without an engine nothing changes.
    if (host.engine != nullptr)
        host.engine->engineRunning = false;

    return "Engine stopped.";
}

std::string ShellCommands::run()
{
    if (host.engine != nullptr)
        host.engine->engineRunning = true;

    return "Engine started.";
}
