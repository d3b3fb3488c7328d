/*
 * Builds a complete track as one undoable step: a TrackIn bridge, the modules around it, their
 * cables, the Track and its mixer link. The first perform() creates these objects and records them
 * in createdModules, createdConnections and pinLinks. undo() takes the same objects out without
 * deleting them, and redo() puts them back, so their addresses survive. inPatch tells who owns
 * them: the patch and navigator while true, this action while false. perform() and undo() hold the
 * engine lock during the change.
 */
#include "project/AddTrackAction.h"

#include "engine/AudioIn.h"
#include "engine/AudioOut.h"
#include "engine/AuxOut.h"
#include "engine/PluginModule.h"
#include "engine/TrackIn.h"
#include "graph/AddModuleAction.h"
#include "graph/Connection.h"
#include "graph/Module.h"
#include "graph/ModuleUtils.h"
#include "graph/Pin.h"
#include "graph/PrefabFactory.h"
#include "modules/control/MidiGate.h"
#include "modules/control/MidiOut.h"
#include "project/AudioManager.h"
#include "project/Project.h"
#include "project/Settings.h"
#include "project/Track.h"
#include "project/XmlWellFormedness.h"
#include "ui/arrangement/TrackNavigator.h"
#include "ui/patch/SynthEditor.h"
#include "ui/widgets/PropertyView.h"

#include <algorithm>
#include <limits>

namespace
{
enum Prefab : juce::int64 { trackInId = 48, midiGateId = 61, midiOutId = 62, audioOutId = 66, audioInId = 76, auxOutId = 77, pluginId = 79 };

void log (const juce::String& line)
{
    juce::Logger::writeToLog ("AddTrackAction(ModuleInstrument): " + line);
}

/** The first pin of the module of that type and direction after skip such pins. */
int findPin (Module& module, Terminal::TType type, Terminal::TDirection direction, int skip = 0)
{
    for (size_t i = 0; i < module.pins.size(); ++i)
    {
        auto* pin = module.pins[i];

        // skip is counted down only when type and direction match, so skip = 1 finds the second
        // matching pin, whatever lies between.
        if (pin != nullptr && pin->type == type && pin->direction == direction && skip-- == 0)
            return (int) i;
    }

    return -1;
}
} // namespace

AddTrackAction::AddTrackAction (SynthEditor* editorToUse, TrackNavigator* view, Type trackType, juce::String trackName,
                                juce::File file)
    : editor (editorToUse), navigator (view), type (trackType), name (std::move (trackName)), moduleFile (std::move (file))
{
}

AddTrackAction::~AddTrackAction()
{
    // While the track is in the patch, its objects belong to the editor and navigator, and
    // deleting them here would pull them out from under both.
    if (inPatch)
        return;

    // Cables refer to the modules and their pins, so they are deleted while those still exist.
    TrackUtil::deleteCables (createdConnections, createdModules);

    for (auto* module : createdModules)
        delete module;

    // The strips let go of the track before heldTrack deletes it.
    TrackUtil::releaseStrips (editor, track);
    heldTrack.reset();
}

//==============================================================================
Module* AddTrackAction::addModuleNow (juce::Point<int> position, juce::int64 prefabId)
{
    // Performed here, not through the undo manager: the module belongs to this action's undo.
    AddModuleAction add (editor, position, prefabId);

    if (! add.perform() || add.getModule() == nullptr)
        return nullptr;

    // The order of creation is kept; firstPerform() takes the gate it has just added from the
    // back.
    createdModules.push_back (add.getModule());
    return add.getModule();
}

void AddTrackAction::wireConnection (Module* first, int firstPin, Module* second, int secondPin)
{
    // Missing modules and pin numbers out of range, including findPin()'s -1, are skipped here, so
    // callers may pass results unchecked and no half-made link is left.
    if (first == nullptr || second == nullptr || editor == nullptr || firstPin < 0 || secondPin < 0
        || firstPin >= (int) first->pins.size() || secondPin >= (int) second->pins.size())
        return;

    // The link is stored on the second module's pin alone, so the order of the arguments matters:
    // for an output module, the output must come second.
    auto* holder = second->pins[(size_t) secondPin];
    auto* linked = first->pins[(size_t) firstPin];
    holder->connections.push_back (linked);
    auto* cable = new Connection (first, linked, second, holder);
    editor->root->connections->push_back (cable);
    // Pin links and cables are recorded separately because undo() and redo() remove and restore
    // them separately.
    pinLinks.push_back ({ holder, linked });
    createdConnections.push_back (cable);
}

int AddTrackAction::baseRow() const
{
    return TrackUtil::rowBelowModules (*editor);
}

double AddTrackAction::trackRate() const
{
    return Region::currentDeviceRate();   // the project's rate while no device is open
}

Track* AddTrackAction::makeTrack (int trackType, const juce::String& trackName, Module* bridge)
{
    auto made = std::make_unique<Track> ((Track::Type) trackType, trackRate(), &navigator->dragger);
    made->setName (trackName);
    // The plain pointer is taken before ownership moves to the navigator below; it stays valid
    // through undo, when heldTrack owns the track.
    track = made.get();

    if (auto* trackIn = dynamic_cast<TrackIn*> (bridge))
        trackIn->bindTrack (track);

    navigator->addTrack (std::move (made));
    return track;
}

Module* AddTrackAction::makeOutput (juce::Point<int> position, bool reuseFreeAudioOut)
{
    if (Settings::getInstance().newTrackOutputType == 1)
        return addModuleNow (position, auxOutId);

    // Looks at the first AudioOut alone. It is taken when its first two pins have no links;
    // otherwise the track gets an aux output. A reused output is not added to createdModules, so
    // undo leaves it in the patch.
    if (reuseFreeAudioOut)
    {
        const auto& children = *editor->root->modules;
        const auto first = std::find_if (children.begin(), children.end(), [] (Module* m) { return dynamic_cast<AudioOut*> (m) != nullptr; });

        if (first == children.end())
            return makeNewAudioOut (position);

        auto* existing = *first;
        const bool free = existing->pins.size() >= 2 && existing->pins[0]->connections.empty()
                          && existing->pins[1]->connections.empty();
        return free ? existing : addModuleNow (position, auxOutId);
    }

    return makeNewAudioOut (position);
}

Module* AddTrackAction::makeNewAudioOut (juce::Point<int> position)
{
    if (auto* output = addModuleNow (position, audioOutId))
        return output;

    // The device has no free output pair for another AudioOut (a stereo device
    // takes one): the track plays through an aux strip into the master, as an
    // audio track does when the output is taken, instead of staying silent
    // without a strip.
    return addModuleNow (position, auxOutId);
}

void AddTrackAction::wireOutput (Module* output, Module* source, int leftPin, int rightPin)
{
    if (output == nullptr || source == nullptr)
        return;

    wireConnection (source, leftPin, output, 0);
    wireConnection (source, rightPin, output, 1);

    if (auto* audioOut = dynamic_cast<AudioOut*> (output))
        audioOut->setVolume (1.0f);

    // Kept for the mixer link, which redo() has to make again.
    outputModule = output;
}

Module* AddTrackAction::loadUserModule()
{
    if (moduleFile.getFullPathName().isEmpty() || ! moduleFile.existsAsFile())
    {
        log ("file missing: " + moduleFile.getFullPathName());
        return nullptr;
    }

    // A user module file may come from anyone: bounded in size and depth, and well-formed, before JUCE parses it.
    const auto text = moduleFile.getSize() <= maxModuleFileSize ? moduleFile.loadFileAsString() : juce::String();
    std::unique_ptr<juce::XmlElement> xml;

    // A file over the size limit leaves text empty, so it ends in the parse failure below without
    // being read.
    if (text.isNotEmpty())
        xml = wirebank::readXml (text, maxModuleFileDepth).xml;

    if (xml == nullptr)
    {
        log ("XML parse failed: " + moduleFile.getFullPathName());
        return nullptr;
    }

    auto tree = juce::ValueTree::fromXml (*xml);
    // Owned here until release(), so each early return deletes the module.
    std::unique_ptr<Module> module (ModuleUtils::loadFromXml (tree, editor));

    if (module == nullptr)
        return nullptr;

    // The highest index in the loaded module, nested modules included. The factory's next index is
    // raised above it so that modules made later do not share an index with these; the largest
    // 64-bit value is refused because nothing lies above it.
    const auto highest = juce::jmax (module->index, ModuleUtils::maxIndexInTree (module->modules));

    if (highest == std::numeric_limits<juce::int64>::max())
    {
        log ("module index too large, refused: " + moduleFile.getFullPathName());
        return nullptr;
    }

    module->setName (tree.getProperty ("name").toString());
    PrefabFactory::getInstance()->raiseNextIndexAbove (highest);
    return module.release();
}

//==============================================================================
bool AddTrackAction::perform()
{
    if (editor == nullptr || navigator == nullptr || editor->root == nullptr)
        return false;

    // Covers redo() as well, which takes no lock of its own.
    const juce::ScopedLock engine (AudioManager::getInstance()->getEngineLock());

    if (performedOnce)
    {
        redo();
        return true;
    }

    // After a failure this stays false: undo() then refuses, and another perform() builds from the
    // start.
    performedOnce = firstPerform();
    inPatch = performedOnce;
    editor->resized();
    return performedOnce;
}

bool AddTrackAction::firstPerform()
{
    // Read before the new track is added and counts tracks of all types: with two tracks present,
    // a new audio track is called "Audio 3".
    const int numTracks = navigator->getNumTracks();

    if (type == Audio)
    {
        // Each audio track is given the next pair of inputs: the first gets 0 and 1, and with two
        // audio tracks present the new one gets 4 and 5.
        int audioTracks = 0;

        for (int i = 0; i < numTracks; ++i)
            audioTracks += navigator->getTrack (i)->getType() == Track::AUDIO ? 1 : 0;

        // Taken once, before anything is added, so the new modules are all placed from the same
        // row.
        const int y0 = baseRow();
        auto* left = addModuleNow ({ 20, y0 }, audioInId);
        auto* right = addModuleNow ({ 20, y0 + 155 }, audioInId);

        if (auto* in = dynamic_cast<AudioIn*> (left))  in->setSelectedAudioInput (2 * audioTracks);
        if (auto* in = dynamic_cast<AudioIn*> (right)) in->setSelectedAudioInput (2 * audioTracks + 1);

        auto* bridge = addModuleNow ({ 190, y0 + 70 }, trackInId);

        // A lane without its bridge could neither play nor record: none is
        // made and the step fails. The inputs made so far stay in the patch,
        // which owns them from now on, so this action never deletes them.
        if (dynamic_cast<TrackIn*> (bridge) == nullptr)
        {
            createdModules.clear();
            return false;
        }

        makeTrack (Track::AUDIO, "Audio " + juce::String (numTracks + 1), bridge);
        // The bridge takes the two inputs on pins 0 and 1 and feeds the output from pins 2 and 3.
        wireConnection (left, 0, bridge, 0);
        wireConnection (right, 0, bridge, 1);
        wireOutput (makeOutput ({ 350, y0 + 70 }, true), bridge, 2, 3);
    }
    else if (type == Midi)
    {
        // Asked for before makeTrack(), so the new track cannot affect the answer.
        const int channel = TrackUtil::getNextFreeMidiChannel (navigator);
        const int y0 = baseRow();
        auto* gate = addModuleNow ({ 20, y0 }, midiGateId);
        auto* bridge = addModuleNow ({ 180, y0 }, trackInId);
        makeTrack (Track::MIDI, "MIDI " + juce::String (numTracks + 1), bridge);
        wireConnection (bridge, 4, gate, 1);

        if (auto* midiOut = dynamic_cast<MidiOut*> (addModuleNow ({ 340, y0 }, midiOutId)))
        {
            track->midiChannel = channel;
            midiOut->setMidiChannel (channel);
            wireConnection (midiOut, 0, bridge, 5);
        }
    }
    else
    {
        Module* userModule = nullptr;

        // The file is loaded before the patch is touched, so a bad file fails the step with
        // nothing to take back.
        if (type == ModuleInstrument && (userModule = loadUserModule()) == nullptr)
            return false;

        const int channel = TrackUtil::getNextFreeMidiChannel (navigator);
        const int y0 = baseRow();

        if (auto* gate = dynamic_cast<MidiGate*> (addModuleNow ({ 20, y0 }, midiGateId)))
            gate->setChannel (channel);

        // The cast pointer above ends with its if statement. The gate is the first module made
        // here, so the list is either empty because adding it failed, or ends with it.
        auto* gate = createdModules.empty() ? nullptr : createdModules.back();
        auto* bridge = addModuleNow ({ 180, y0 }, trackInId);
        makeTrack (Track::INSTRUMENT, name, bridge);
        track->pluginName = name;
        track->midiChannel = channel;
        wireConnection (bridge, 4, gate, 1);

        if (type == PluginInstrument)
        {
            auto* plugin = dynamic_cast<PluginModule*> (addModuleNow ({ 340, y0 }, pluginId));

            if (plugin != nullptr)
            {
                plugin->selectPlugin (name);
                wireConnection (plugin, 4, bridge, 5);
                track->setInstrument (plugin);
                track->rebuildAutomationParamIdCache();
            }

            // Passing false keeps an instrument track from taking over an existing free AudioOut;
            // it gets a new one or an aux output.
            auto* output = makeOutput ({ 500, y0 }, false);

            if (plugin != nullptr)
                wireOutput (output, plugin, 2, 3);

            if (auto* project = Project::getInstance(); project != nullptr && project->propertyView != nullptr)
                project->propertyView->pulseShowPluginButton (track);

            if (plugin != nullptr && Settings::getInstance().openPluginWindowAutomatically)
                plugin->openPluginWindow();
        }
        else
        {
            // This module comes from a file and not through addModuleNow(), so its placing,
            // listener, visibility and entry in both module lists are done by hand here.
            userModule->setBounds (340, y0, userModule->getWidth(), userModule->getHeight());
            userModule->patchPosition = userModule->uiPosition = userModule->uiDragOrigin = { 340, y0 };
            editor->addChangeListener (userModule);
            editor->addAndMakeVisible (userModule);
            editor->root->modules->push_back (userModule);
            createdModules.push_back (userModule);

            // Pins are looked up by type because a user module has no fixed pin layout, unlike the
            // built-in ones wired by number.
            const int eventIn = findPin (*userModule, Terminal::EVENT, Terminal::IN);
            const int firstOut = findPin (*userModule, Terminal::AUDIO, Terminal::OUT);
            const int secondOut = findPin (*userModule, Terminal::AUDIO, Terminal::OUT, 1);

            if (bridge != nullptr && eventIn >= 0)
                wireConnection (userModule, eventIn, bridge, 5);
            else
                log ("no EVENT IN on user module \xe2\x80\x94 MIDI unrouted");

            if (auto* output = makeOutput ({ 500, y0 }, false))
            {
                // Each side is wired on its own: a module with a single audio output feeds pin 0
                // and leaves pin 1 open.
                if (firstOut >= 0)  wireConnection (userModule, firstOut, output, 0);
                if (secondOut >= 0) wireConnection (userModule, secondOut, output, 1);

                if (auto* audioOut = dynamic_cast<AudioOut*> (output))
                    audioOut->setVolume (1.0f);

                outputModule = output;
            }

            if (firstOut < 0 || secondOut < 0)
                log ("user module has fewer than 2 AUDIO OUT pins");
        }
    }

    // Comes last, once the track exists and outputModule is known.
    TrackUtil::LinkTrackToMixerPanel (track, outputModule, editor);
    return track != nullptr;
}

void AddTrackAction::redo()
{
    // The editor is stopped while modules and links go back in, and started again when the graph
    // is whole.
    editor->setRunning (false);

    if (heldTrack != nullptr)
    {
        // The same Track object returns to its old place, so the track pointer is still good for
        // the calls below.
        navigator->insertTrackAt (std::move (heldTrack), trackIndex);
        TrackUtil::registerWithMixer (track);
    }

    // Modules return before the links and cables that refer to their pins.
    TrackUtil::putBack (*editor, createdModules);
    TrackUtil::relink (pinLinks);

    for (auto* cable : createdConnections)
        editor->root->connections->push_back (cable);

    // undo() released the strips, so the link is made anew, with the output module back in place.
    TrackUtil::LinkTrackToMixerPanel (track, outputModule, editor);
    editor->setRunning (true);
    editor->repaint();
    inPatch = true;
    editor->resized();
}

bool AddTrackAction::undo()
{
    if (! performedOnce || editor == nullptr || navigator == nullptr)
        return false;

    const juce::ScopedLock engine (AudioManager::getInstance()->getEngineLock());
    editor->setRunning (false);
    // Links are cut before the modules leave, so no pin that stays behind keeps pointing at a
    // module taken out.
    TrackUtil::unlink (pinLinks);

    auto& cables = *editor->root->connections;

    // Cables are taken off the list but not deleted; createdConnections keeps them for redo(). One
    // that is no longer listed is passed over.
    for (auto* cable : createdConnections)
        if (auto it = std::find (cables.begin(), cables.end(), cable); it != cables.end())
            cables.erase (it);

    TrackUtil::takeOut (*editor, createdModules);

    if (track != nullptr)
    {
        // The strip of a reused output would keep the track, which this action may delete.
        TrackUtil::releaseStrips (editor, track);
        trackIndex = -1;
        // Ownership moves from the navigator to this action, and trackIndex keeps the place for
        // redo().
        heldTrack = navigator->detachTrack (track, trackIndex);
        TrackUtil::unregisterFromMixer (track);
    }

    editor->setRunning (true);
    editor->repaint();
    // From here the destructor deletes the modules, cables and track unless redo() puts them back
    // first.
    inPatch = false;
    editor->resized();
    return true;
}
