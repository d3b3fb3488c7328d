/*
 * Saves which plug-in modules sit in a track strip's insert slots and puts them back after a patch
 * is opened. On saving, appendFXSlots adds the tree that createFXSlots builds to the tracks'
 * elements. On opening, bindStrips walks the root's TrackIn modules, finds a strip for each
 * through stripFor, binds the track and lets applyFXSlots look up the stored module indices in the
 * root. Where a whole tracks tree is given, order alone pairs its elements with the TrackIns.
 */
#include "engine/TrackStripSlots.h"

#include "engine/MasterChannelPanel.h"
#include "engine/MixerPanel.h"
#include "engine/PluginModule.h"
#include "engine/TrackIn.h"
#include "graph/Module.h"
#include "project/Track.h"
#include "ui/patch/SynthEditor.h"

#include <algorithm>
#include <map>
#include <optional>

namespace
{
    constexpr int numSlots = MasterChannelPanel::numInsertSlots;

    /** An attribute that must be a whole number written in decimal; a missing,
        empty or malformed one (which var would quietly read as 0) gives none. */
    std::optional<juce::int64> wholeNumber (const juce::ValueTree& element, const juce::Identifier& name)
    {
        if (! element.hasProperty (name))
            return std::nullopt;

        const auto text = element.getProperty (name).toString().trim();
        const auto digits = text.startsWithChar ('-') ? text.substring (1) : text;

        // Eighteen digits fit in 64 bits, whose limit has nineteen, so the conversion cannot
        // overflow. The text " -12" gives -12, while "-", "2.5" and "1e3" give none.
        if (digits.isEmpty() || digits.length() > 18 || ! digits.containsOnly ("0123456789"))
            return std::nullopt;

        return text.getLargeIntValue();
    }

    juce::String describe (const juce::ValueTree& element, int position)
    {
        return "Slot " + juce::String (position + 1) + " (index=\"" + element.getProperty ("index").toString()
             + "\", moduleIndex=\"" + element.getProperty ("moduleIndex").toString() + "\")";
    }

    PluginModule* rootPluginWithIndex (Module& root, juce::int64 index, bool& foundOther)
    {
        foundOther = false;

        if (root.modules == nullptr)
            return nullptr;

        for (auto* module : *root.modules)
        {
            if (module != nullptr && module->index == index)
            {
                auto* plugin = dynamic_cast<PluginModule*> (module);
                // Tells the caller why null comes back: true means a module has the index but is
                // no plug-in, false that none has it.
                foundOther = plugin == nullptr;
                return plugin;  // the first module with that index decides
            }
        }

        return nullptr;
    }

    bool heldByAnotherStrip (const MixerPanel* panel, const MasterChannelPanel& strip, const PluginModule* plugin)
    {
        if (panel == nullptr)
            return false;

        for (auto* other : panel->getChannels())
            if (other != &strip)
                for (int k = 0; k < numSlots; ++k)
                    if (other->getInsert (k) == plugin)
                        return true;

        return false;
    }

    MasterChannelPanel* stripFor (const MixerPanel& panel, const TrackIn& bridge, const Track& track)
    {
        // Each strip goes through all three tests before the next one, so an earlier strip that
        // merely holds the instrument wins over a later one whose chain names the TrackIn.
        for (auto* strip : panel.getChannels())
        {
            auto& chain = strip->getInsertChain();

            if (chain.sourceLeft == &bridge || chain.sourceRight == &bridge)
                return strip;

            // A chain without plug-ins records no source: the output's own
            // cables from the TrackIn tell the same.
            if (auto* output = dynamic_cast<Module*> (strip->getModule()); output != nullptr && output->pins.size() >= 2)
                for (size_t k = 0; k < 2; ++k)
                    for (auto* linked : output->pins[k]->connections)
                        if (std::find (bridge.pins.begin(), bridge.pins.end(), linked) != bridge.pins.end())
                            return strip;

            if (track.instrument != nullptr)
                for (int k = 0; k < numSlots; ++k)
                    if (strip->getInsert (k) == track.instrument)
                        return strip;
        }

        return nullptr;
    }
}

juce::ValueTree TrackStripSlots::createFXSlots (const MixerPanel& panel, const Track& track)
{
    const auto strips = panel.getChannels();
    const auto bound = std::find_if (strips.begin(), strips.end(), [&track] (auto* s) { return s->getTrack() == &track; });

    // An invalid tree and an empty one differ: without a strip no element is written, while a
    // strip without plug-ins gives an empty FXSlots, which clears the slots when it is applied.
    if (bound == strips.end())
        return {};

    juce::ValueTree fxSlots ("FXSlots");

    for (int k = 0; k < numSlots; ++k)
    {
        auto* insert = (*bound)->getInsert (k);

        if (insert == nullptr || insert == track.instrument)
            continue;

        juce::ValueTree slot ("Slot");
        // The slot number is written rather than implied by order, so gaps survive: plug-ins in
        // slots 0 and 2 give two elements with index 0 and 2.
        slot.setProperty ("index", k, nullptr);
        slot.setProperty ("moduleIndex", insert->index, nullptr);
        fxSlots.appendChild (slot, nullptr);
    }

    return fxSlots;
}

void TrackStripSlots::appendFXSlots (const MixerPanel& panel, juce::ValueTree& tracksTree,
                                     const std::vector<Track*>& tracks, int rootChildCount)
{
    const int count = std::min ({ (int) tracks.size(), tracksTree.getNumChildren(), rootChildCount });

    for (int i = 0; i < count; ++i)
    {
        // The index i still advances, so later tracks keep their own elements.
        if (tracks[(size_t) i] == nullptr)
            continue;

        auto fxSlots = createFXSlots (panel, *tracks[(size_t) i]);

        if (fxSlots.isValid())
            tracksTree.getChild (i).appendChild (fxSlots, nullptr);
    }
}

juce::Result TrackStripSlots::applyFXSlots (MasterChannelPanel& strip, const juce::ValueTree& fxSlots, Module& root)
{
    auto* track = strip.getTrack();
    auto& chain = strip.getInsertChain();

    if (track == nullptr || strip.editor == nullptr || root.modules == nullptr || chain.ownsInserts())
        return juce::Result::fail ("FXSlots: the strip has no track, no patch, or keeps its inserts itself; nothing applied.");

    std::array<PluginModule*, numSlots> chosen {};
    juce::StringArray problems;
    int position = 0;

    for (const auto& element : fxSlots)
    {
        if (! element.hasType ("Slot"))
            continue;

        const auto where = describe (element, position++);
        const auto slot = wholeNumber (element, "index");
        const auto moduleIndex = wholeNumber (element, "moduleIndex");

        if (! slot.has_value() || *slot < 0 || *slot >= numSlots)
        {
            problems.add (where + ": no insert slot 0 to 3");
            continue;
        }

        if (! moduleIndex.has_value() || *moduleIndex < 0)
        {
            problems.add (where + ": no module index");
            continue;
        }

        bool isOtherModule = false;
        auto* plugin = rootPluginWithIndex (root, *moduleIndex, isOtherModule);

        if (plugin == nullptr)
        {
            problems.add (where + (isOtherModule ? ": the module is no plug-in" : ": no such module in the patch"));
            continue;
        }

        // The track's instrument feeds the chain; as an insert it would feed
        // itself, and clearing its slot would delete the chain's source.
        if (plugin == track->instrument)
            continue;

        // One module in two slots would be deleted twice when a slot is cleared.
        const bool inThisStrip = std::find (chosen.begin(), chosen.end(), plugin) != chosen.end()
                              && chosen[(size_t) *slot] != plugin;

        // Repeating a plug-in for the same slot is accepted. If slots 0 and 1 both name module 7,
        // the first is placed and the second reported. Strips are filled one after another, so the
        // others are seen as they stand at this moment.
        if (inThisStrip || heldByAnotherStrip (strip.editor->mixerPanel.get(), strip, plugin))
        {
            problems.add (where + ": the plug-in already sits in another slot");
            continue;
        }

        // A later entry for the same slot replaces an earlier one without a report: module 7 and
        // then 9 for slot 0 leaves 9.
        chosen[(size_t) *slot] = plugin;
    }

    // Handed over once, after the loop, so a bad entry costs only its own slot; a slot without a
    // usable entry is null in chosen.
    chain.adoptSlots (chosen);

    // Pins 2 and 3 are read, hence the test for four. The instrument pointer may be null, and then
    // no source is set here.
    if (auto* instrument = track->instrument.getComponent(); instrument != nullptr && instrument->pins.size() >= 4)
    {
        chain.setSource (instrument, instrument->pins[2], instrument, instrument->pins[3]);
        chain.publishTargets();
    }

    if (problems.isEmpty())
        return juce::Result::ok();

    return juce::Result::fail ("FXSlots of track \"" + track->name + "\": " + problems.joinIntoString ("; ")
                               + " (left empty)");
}

juce::Result TrackStripSlots::bindStrips (MixerPanel& panel, Module& root, const juce::ValueTree& tracksTree)
{
    if (root.modules == nullptr)
        return juce::Result::ok();

    // The i-th "Track" element belongs to the i-th root-level TrackIn.
    std::map<const TrackIn*, int> position;

    // Numbers the TrackIns from 0 in list order, including those without a track or strip, so that
    // skipping one later does not shift the elements of the others.
    for (auto* module : *root.modules)
        if (auto* bridge = dynamic_cast<TrackIn*> (module))
            position.emplace (bridge, (int) position.size());

    // The other overload walks the same list, so each TrackIn is in the map. A position past the
    // last element gives an invalid tree, and that strip then keeps its slots.
    return bindStrips (panel, root, [&] (const TrackIn& bridge) { return tracksTree.getChild (position[&bridge]); });
}

juce::Result TrackStripSlots::bindStrips (MixerPanel& panel, Module& root,
                                          const std::function<juce::ValueTree (const TrackIn&)>& elementFor)
{
    if (root.modules == nullptr)
        return juce::Result::ok();

    juce::StringArray problems;

    for (auto* module : *root.modules)
    {
        auto* bridge = dynamic_cast<TrackIn*> (module);

        if (bridge == nullptr)
            continue;

        auto* track = bridge->getTrack();

        if (track == nullptr)
            continue;

        auto* strip = stripFor (panel, *bridge, *track);

        if (strip == nullptr)
            continue;

        // Must precede applyFXSlots, which refuses a strip without a track. The binding also
        // stands when there is no FXSlots element.
        strip->setTrack (track);
        const auto fxSlots = elementFor (*bridge).getChildWithName ("FXSlots");

        if (! fxSlots.isValid())
            continue;

        if (const auto applied = applyFXSlots (*strip, fxSlots, root); applied.failed())
            problems.add (applied.getErrorMessage());
    }

    return problems.isEmpty() ? juce::Result::ok() : juce::Result::fail (problems.joinIntoString ("\n"));
}
