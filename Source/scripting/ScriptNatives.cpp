/*
 * Helpers that the natives of the scripting object share, between Duktape's value stack and the
 * project. Lookups start at the panel whose script runs and go down to navigator, track and
 * region; a missing link or a bad index gives null at that step, and the next step passes it on.
 * Other helpers convert seconds, numbers and text, or pair up a MIDI region's notes. The pointers
 * handed out are borrowed, so callers must not keep them across changes to the project.
 */
#include "scripting/ScriptNatives.h"

#include "project/MidiRegion.h"
#include "project/Project.h"
#include "project/Track.h"
#include "scripting/JavaScriptEditorComponent.h"
#include "ui/arrangement/TrackNavigator.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <map>

namespace ScriptNatives
{
JavaScriptEditorComponent* panel()
{
    return JavaScriptEditorComponent::getCurrentEditor();
}

TrackNavigator* navigator()
{
    auto* current = panel();
    return current != nullptr ? current->trackNavigator : nullptr;
}

SynthEditor* patchEditor()
{
    auto* current = panel();
    return current != nullptr ? current->synthEditor : nullptr;
}

double secondsRate()
{
    if (auto* project = Project::getInstance(); project != nullptr && project->deviceManager != nullptr)
        if (auto* device = project->deviceManager->getCurrentAudioDevice())
            if (const auto rate = device->getCurrentSampleRate(); rate > 0.0)
                return rate;

    return 44100.0;
}

// At 44100 Hz, 0.5 s gives 22050, and about 48695 s is the longest time that fits. Negative times
// pass down to the same bound. The finite test is needed for NaN, which no comparison with the
// limit would reject.
std::optional<juce::int64> toSamples (double seconds, double rate)
{
    const auto samples = seconds * rate;

    if (! std::isfinite (samples) || std::abs (samples) > (double) maxSamples)
        return std::nullopt;

    return (juce::int64) std::llround (samples);
}

int indexArgument (duk_context* ctx, duk_idx_t index)
{
    return (int) duk_to_int (ctx, index);
}

juce::String textArgument (duk_context* ctx, duk_idx_t index)
{
    duk_size_t length = 0;
    const auto* text = duk_safe_to_lstring (ctx, index, &length);
    return juce::String::fromUTF8 (text, (int) length);
}

// The buffer starts zeroed and its last byte is withheld from to_chars, so strtod finds a
// terminator. Infinities and NaN skip the text and are pushed as they are.
void pushFloat (duk_context* ctx, float value)
{
    char digits[64] = {};
    const auto written = std::to_chars (digits, digits + sizeof (digits) - 1, value);

    duk_push_number (ctx, written.ec == std::errc() && std::isfinite (value) ? std::strtod (digits, nullptr)
                                                                              : (double) value);
}

void pushText (duk_context* ctx, const juce::String& text)
{
    duk_push_lstring (ctx, text.toRawUTF8(), text.getNumBytesAsUTF8());
}

Track* trackAt (int t)
{
    auto* arrangement = navigator();

    if (arrangement == nullptr)
        return nullptr;

    const auto all = arrangement->getTracks();
    return juce::isPositiveAndBelow (t, (int) all.size()) ? all[(size_t) t] : nullptr;
}

Region* regionAt (int t, int r)
{
    auto* track = trackAt (t);

    if (track == nullptr)
        return nullptr;

    const auto& regions = track->getRegions();
    return juce::isPositiveAndBelow (r, (int) regions.size()) ? regions[(size_t) r].get() : nullptr;
}

// The k-th note-on of a key takes its k-th note-off: ons at 0 and 1 with offs at 2 and 3 give 0-2
// and 1-3. Surplus note-offs are dropped. The pairs point into the region's message list and are
// valid only while it is unchanged.
std::vector<NotePair> collectNotePairs (const MidiRegion& region)
{
    struct Key
    {
        std::vector<const juce::MidiMessage*> ons, offs;
    };

    std::map<std::pair<int, int>, Key> keys;   // (channel, pitch), visited in ascending order

    for (const auto& message : region.getMessageList())
    {
        const auto* raw = message.getRawData();

        // Note messages have three bytes; this keeps the reads of raw[1] and raw[2] in range.
        if (message.getRawDataSize() < 3)
            continue;

        const auto status = raw[0];
        const bool isOn = status >= 0x90 && status <= 0x9f && raw[2] > 0;
        // By MIDI convention a note-on with velocity 0 is a note-off.
        const bool isOff = (status >= 0x80 && status <= 0x8f) || (status >= 0x90 && status <= 0x9f && raw[2] == 0);

        if (! isOn && ! isOff)
            continue;

        const auto channel = status >= 0xf0 ? 0 : (status & 0x0f) + 1;
        auto& key = keys[{ channel, raw[1] }];
        (isOn ? key.ons : key.offs).push_back (&message);
    }

    const auto earlier = [] (const juce::MidiMessage* a, const juce::MidiMessage* b)
    {
        return a->getTimeStamp() < b->getTimeStamp();
    };

    std::vector<NotePair> pairs;

    for (auto& entry : keys)
    {
        auto& key = entry.second;
        std::stable_sort (key.ons.begin(), key.ons.end(), earlier);
        std::stable_sort (key.offs.begin(), key.offs.end(), earlier);

        for (size_t k = 0; k < key.ons.size(); ++k)
            pairs.emplace_back (key.ons[k], k < key.offs.size() ? key.offs[k] : nullptr);
    }

    // The map delivered the pairs by channel, then pitch, and the stable sort keeps that order
    // among notes starting together.
    std::stable_sort (pairs.begin(), pairs.end(), [&] (const NotePair& a, const NotePair& b)
    {
        return earlier (a.first, b.first);
    });

    return pairs;
}

// The message goes through "%s", so a percent sign in it is not read as a format.
duk_ret_t raise (duk_context* ctx, duk_errcode_t type, const char* message)
{
    // Errors raised here name this place, as scripts see it in their traces.
    duk_error_raw (ctx, type, "JavaScriptEditorComponent", __LINE__, "%s", message);
    return 0;
}
}
