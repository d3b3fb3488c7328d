/*
 * Hosts one plug-in as a module of the graph. On the message thread a chosen name leads to a
 * description file, a test in a worker process unless an earlier one is on record, a new instance
 * and finally install, which swaps it in under the engine lock and processingLock. Rendering
 * enters through process or processBuffer, which only try processingLock and give up the block
 * when it is taken. A render thread that needs another preparation leaves a request that the timer
 * picks up. Editors always close before their instance is released.
 */
#include "engine/PluginModule.h"

#include "engine/PluginInstanceRelease.h"
#include "engine/PluginScanCoordinator.h"
#include "engine/PluginScanProtocol.h"
#include "engine/PluginValidationCache.h"
#include "graph/Connection.h"
#include "graph/Event.h"
#include "graph/Pin.h"
#include "modules/control/ControlPins.h"
#include "modules/sound/PrefabSetup.h"
#include "project/AudioManager.h"
#include "project/Project.h"
#include "project/UserFolder.h"
#include "ui/widgets/WindowStacking.h"
#include "project/XmlWellFormedness.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace
{
    // A name stands for one file directly inside the description folder.
    bool isPlainFileName (const juce::String& name)
    {
        // Names with blanks at either end fail as well, because trim would change them. "Reverb
        // (LV2)" passes; "a/b", "a..b" and " Reverb" do not.
        return name.isNotEmpty()
            && ! name.containsAnyOf ("/\\")
            && ! name.contains ("..")
            && ! juce::File::isAbsolutePath (name)
            && name.trim() == name;
    }

    // Positions in pins, matching the order in which configurePins adds them. Side-chain pins are
    // appended behind, so adding or removing those never shifts these four.
    constexpr int pinLeftIn = 0, pinRightIn = 1, pinLeftOut = 2, pinRightOut = 3;
    constexpr int reprepareCheckMs = 20;

    // Only the first connection counts, and only channel 0 of its buffer. A null result means
    // there is nothing to copy: no cable, no buffer, or a buffer marked as cleared. The caller
    // then leaves its own cleared channel silent.
    const float* firstSourceAudio (const Pin* input)
    {
        if (input == nullptr || input->connections.empty())
            return nullptr;

        const auto* source = input->connections[0];
        if (source == nullptr || source->buffer == nullptr)
            return nullptr;

        return source->buffer->hasBeenCleared() ? nullptr : source->buffer->getReadPointer (0);
    }

    // Unlike firstSourceAudio this is also true for a cleared buffer, so a silent source still
    // counts as connected.
    bool hasFirstSourceBuffer (const Pin* input)
    {
        return input != nullptr && ! input->connections.empty() && input->connections[0] != nullptr
            && input->connections[0]->buffer != nullptr;
    }

    /** Removes every cable that touches pin from the patch under container. */
    void removeCablesTo (Module& container, const Pin* pin)
    {
        if (container.connections != nullptr)
        {
            auto& cables = *container.connections;
            for (auto it = cables.begin(); it != cables.end();)
            {
                auto* cable = *it;
                if (cable != nullptr && (cable->sourcePin == pin || cable->targetPin == pin))
                {
                    // The cable leaves the list before it is deleted, and erase yields the next
                    // position, so the loop never steps over a removed entry.
                    it = cables.erase (it);
                    delete cable;
                }
                else
                {
                    ++it;
                }
            }
        }

        if (container.modules != nullptr)
            for (auto* child : *container.modules)
                if (child != nullptr)
                {
                    // Pins also keep direct pointers to the pins they are connected to. Each of
                    // these has to go before the caller deletes the pin, or the next block would
                    // read through a dangling pointer.
                    for (auto* other : child->pins)
                        if (other != nullptr)
                            other->connections.erase (std::remove (other->connections.begin(), other->connections.end(), pin),
                                                      other->connections.end());
                    removeCablesTo (*child, pin);
                }
    }
}

std::atomic<int> PluginModule::validationTimeLimitMs { PluginScanProtocol::validateTimeLimitMs };

//==============================================================================
class PluginModule::PluginValueListener : public juce::Value::Listener
{
public:
    PluginValueListener (PluginModule& ownerToUse, juce::Value& valueToFollow)
        : owner (ownerToUse), value (valueToFollow)
    {
        // A copied juce::Value refers to the same source as the original, so listening on this
        // copy reports changes made through the module's own value or the property component.
        value.addListener (this);
    }

    ~PluginValueListener() override { value.removeListener (this); }

    void valueChanged (juce::Value&) override
    {
        const auto name = value.toString();

        // The module writes the value back after every load; that is no new choice.
        if (name != owner.getPluginName())
            owner.selectPlugin (name);
    }

private:
    PluginModule& owner;
    juce::Value value;
};

//==============================================================================
PluginModule::PluginModule (double sampleRateToUse, int bufferSizeToUse)
{
    PrefabSetup::apply (*this, sampleRateToUse, bufferSizeToUse, 120, 140, "Plugin");
    preparedSampleRate = sampleRateToUse;
    preparedBlockSize = bufferSizeToUse;

    // Space is reserved up front so that adding events during a block does not normally allocate
    // on the audio thread.
    midiQueue.ensureSize (4096);
    midiInBlock.ensureSize (4096);
    graphThreadMidi.ensureSize (4096);
    noMidi.ensureSize (256);

    PluginModule::createProperties();
}

PluginModule::~PluginModule()
{
    // The timer and the listener both call into this object, so they stop before anything they use
    // is taken apart.
    stopTimer();
    nameListener.reset();

    // The editor refers to the instance, so it goes first.
    closePluginWindow();

    std::unique_ptr<juce::AudioPluginInstance> old;
    {
        // Taking the lock waits for a block in progress. Later blocks find no instance, so the old
        // one can be shut down outside the lock.
        const juce::ScopedLock lock (processingLock);
        old = std::move (instance);
    }

    if (old != nullptr)
        old->releaseResources();

    PluginInstanceRelease::release (std::move (old));
}

void PluginModule::closePluginWindow()
{
    if (editorWindow == nullptr)
        return;

    // Closing the editor takes its plug-in's descriptors off the event loop,
    // which is safe only from a later round, with the instance outliving it
    // (see PluginInstanceRelease).
    PluginInstanceRelease::closeEditor (std::move (editorWindow));
}

juce::File PluginModule::getDescriptionFolder()
{
    return wirebank::getUserFolder().getChildFile ("plugins");
}

//==============================================================================
bool PluginModule::selectPlugin (juce::String name)
{
    // An empty name changes nothing and just reports whether a plug-in is loaded. The current name
    // is tried again only while no instance exists, for example after a first attempt without an
    // audio device.
    if (name.isEmpty() || (name == pluginName && instance != nullptr))
        return instance != nullptr;

    // Has to come before getChildFile, which would resolve "..", separators or an absolute path to
    // a place outside the folder. A refused name is not recorded.
    if (! isPlainFileName (name))
    {
        juce::Logger::writeToLog ("PluginModule: refused plug-in name \"" + name + "\": not a file name in "
                                  + getDescriptionFolder().getFullPathName());
        return false;
    }

    const auto recordName = [this, &name]
    {
        // Compared before pluginName is overwritten, since afterwards the two would always be
        // equal and a state from another plug-in would survive.
        if (name != pluginName)
            heldState = {};  // a kept state belongs to the plug-in it came from

        pluginName = name;
        pluginNameValue->setValue (name);
    };

    auto* deviceManager = AudioManager::getInstance()->getDeviceManager();
    auto* device = deviceManager != nullptr ? deviceManager->getCurrentAudioDevice() : nullptr;

    // Sample rate and block size come from the device, so nothing can be made without one. The
    // name is recorded all the same, and a state set later is held until a plug-in is installed.
    if (device == nullptr)
    {
        juce::Logger::writeToLog ("PluginModule: no audio device open; plug-in \"" + name + "\" is kept but not loaded");
        recordName();
        return false;
    }

    const auto descriptionFile = getDescriptionFolder().getChildFile (name);
    const auto read = wirebank::readXmlFile (descriptionFile);
    juce::PluginDescription description;

    if (read.xml == nullptr || ! description.loadFromXml (*read.xml))
    {
        juce::Logger::writeToLog ("PluginModule: no description file for plug-in \"" + name + "\"");
        recordName();
        return false;
    }

    const auto key = PluginValidationCache::keyFor (description);

    // The plug-in is first made in a worker process, so a crash or hang there does not take the
    // host along. Only a success is recorded; a plug-in that failed is tested again at the next
    // selection.
    if (! PluginValidationCache::contains (key))
    {
        PluginScanCoordinator coordinator;
        juce::String payload;
        const auto answered = coordinator.runRequest (
            PluginScanProtocol::makeValidateRequest (description, device->getCurrentSampleRate(), device->getCurrentBufferSizeSamples()),
            validationTimeLimitMs.load(), nullptr, payload);

        if (! answered)
        {
            showRefusal (name, "Das Plugin ist beim Sandbox-Test abgestuerzt oder haengen geblieben.");
            return false;
        }

        // Three kinds of answer are told apart by prefix. "FAIL:no output" is shown to the user as
        // "no output", anything starting with "OK" passes, and any other text is refused with a
        // general message.
        if (payload.startsWith ("FAIL:"))
        {
            showRefusal (name, payload.fromFirstOccurrenceOf ("FAIL:", false, false));
            return false;
        }

        if (! payload.startsWith ("OK"))
        {
            showRefusal (name, "Das Plugin konnte nicht instanziiert werden.");
            return false;
        }

        // A validation that cannot be recorded does not stop the load; it only means that the test
        // is not remembered.
        if (! PluginValidationCache::add (key))
            juce::Logger::writeToLog ("PluginModule: could not record the validation of \"" + name + "\" in "
                                      + PluginValidationCache::getFile().getFullPathName());
    }

    const auto rate = device->getCurrentSampleRate() > 0.0 ? device->getCurrentSampleRate() : 44100.0;
    const auto blockSize = device->getCurrentBufferSizeSamples();

    juce::String error;
    auto created = PluginManager::getInstance()->getFormatManager().createPluginInstance (description, rate, blockSize, error);

    // Up to here nothing of the current plug-in has been touched, so a failure leaves it installed
    // and running.
    if (created == nullptr || error.isNotEmpty())
    {
        juce::Logger::writeToLog ("PluginModule: plug-in \"" + name + "\" could not be made: " + error);
        return false;
    }

    // Before install, because install restores heldState: recordName must first have dropped a
    // state that belongs to another plug-in.
    recordName();
    install (std::move (created), rate, blockSize);
    return true;
}

void PluginModule::install (std::unique_ptr<juce::AudioPluginInstance> newInstance, double rate, int wantedBlockSize)
{
    // Prepared for the longest piece the engine hands a module, so shorter
    // and varying blocks never need a new preparation.
    const auto blockSize = juce::jmax (Pin::maxBlockSize, wantedBlockSize);

    if (newInstance == nullptr)
        return;

    // The editor of a plug-in being replaced refers to it.
    closePluginWindow();

    // The new instance is not yet visible to the audio thread, so bus layout and preparation need
    // no lock. The layout comes first, as JUCE expects it to be settled before prepareToPlay.
    const int wantedSideChain = trySetupSidechainBus (*newInstance);
    newInstance->prepareToPlay (rate, blockSize);
    newInstance->setPlayHead (&playHead);

    // Counted after the layout is settled, since a side chain adds inputs. Stereo input with a
    // stereo side chain and stereo output gives max (2, 4, 2) = 4.
    const int channels = juce::jmax (2, newInstance->getTotalNumInputChannels(), newInstance->getTotalNumOutputChannels());
    std::unique_ptr<juce::AudioPluginInstance> old;
    {
        // The graph's structure changes only under the engine lock, which the
        // audio callback merely tries.
        const juce::ScopedLock engineLock (AudioManager::getInstance()->getEngineLock());
        // Taken inside the engine lock. It keeps both render paths away from the instance, its
        // buffer and the prepared values until all of them fit together again.
        const juce::ScopedLock lock (processingLock);

        old = std::move (instance);
        instance = std::move (newInstance);
        // Allocates the full size here, so that the render paths can later shrink the buffer to
        // the current block without allocating.
        pluginBuffer.setSize (channels, blockSize, false, true, false);
        preparedSampleRate = rate;
        preparedBlockSize = blockSize;
        // A request still open was meant for the plug-in just replaced; the new one is already
        // prepared.
        prepareRequested = false;

        // Side-chain pins follow the plug-in; the same layout keeps its cables.
        if (wantedSideChain != sideChainChannels)
        {
            removeSidechainPins();
            sideChainChannels = wantedSideChain;
            addSidechainPins();
        }
    }

    // Freed here, on the message thread, after the audio thread let go of it.
    if (old != nullptr)
        old->releaseResources();
    PluginInstanceRelease::release (std::move (old));

    // Restored only now because restoreState works on the installed instance. The held text is
    // dropped even when decoding or restoring fails, so it is tried once.
    if (heldState.isNotEmpty())
    {
        juce::MemoryOutputStream decoded;
        if (juce::Base64::convertFromBase64 (decoded, heldState))
            restoreState (decoded.getMemoryBlock());
        heldState = {};
    }

    startTimer (reprepareCheckMs);
}

int PluginModule::trySetupSidechainBus (juce::AudioPluginInstance& plugin)
{
    // Returns the width agreed for the second input bus: 2, 1 or 0 for no usable side chain.
    // Stereo is tried before mono, the other buses keep their layout, and if both are turned down
    // the original layout is put back.
    if (plugin.getBusCount (true) < 2 || plugin.getBus (true, 1) == nullptr)
        return 0;

    auto layout = plugin.getBusesLayout();
    if (layout.inputBuses.size() < 2)
        return 0;

    const auto original = layout;

    layout.inputBuses.getReference (1) = juce::AudioChannelSet::stereo();
    if (plugin.setBusesLayout (layout))
        return 2;

    layout.inputBuses.getReference (1) = juce::AudioChannelSet::mono();
    if (plugin.setBusesLayout (layout))
        return 1;

    plugin.setBusesLayout (original);
    return 0;
}

void PluginModule::addSidechainPins()
{
    if (sideChainChannels <= 0)
        return;

    const auto addPin = [this] (const char* pinName)
    {
        ControlPins::add (*this, ControlPins::Spec { Terminal::IN, Terminal::AUDIO, pinName, "", true });
        // A new pin goes to the end, so its index is the last one. Behind the five pins of
        // configurePins a stereo side chain gets 5 and 6.
        return (int) pins.size() - 1;
    };

    sideChainPinIndex[0] = addPin (sideChainChannels == 1 ? "SC" : "SC L");
    if (sideChainChannels == 2)
        sideChainPinIndex[1] = addPin ("SC R");

    // Each side-chain pin adds 20 to the height, so 140 becomes 180 for stereo.
    // removeSidechainPins takes the same amount off again.
    setSize (getWidth(), getHeight() + 20 * sideChainChannels);
}

void PluginModule::removeSidechainPins()
{
    int removed = 0;

    // Runs from the higher index down. With pins at 5 and 6, erasing 5 first would move the other
    // to 5 and leave its stored index wrong.
    for (int i = 1; i >= 0; --i)
    {
        const auto position = sideChainPinIndex[i];
        sideChainPinIndex[i] = -1;

        if (position < 0 || position >= (int) pins.size())
            continue;

        auto* pin = pins[(size_t) position];
        pins.erase (pins.begin() + position);
        ++removed;

        // Cables and connections are found by comparing with the pin's address, so they are
        // cleared away while the pin still exists. install holds the engine lock here, which keeps
        // the graph from walking these lists meanwhile.
        if (auto* project = Project::getInstance(); project != nullptr && project->root != nullptr)
        {
            removeCablesTo (*project->root, pin);

            // Undo steps may still name cables of this pin.
            if (auto* undo = project->getUndoManager())
                undo->clearUndoHistory();
        }

        delete pin;
    }

    if (removed > 0)
        setSize (getWidth(), juce::jmax (140, getHeight() - 20 * removed));
}

//==============================================================================
void PluginModule::showRefusal (const juce::String& name, const juce::String& reason)
{
    juce::Logger::writeToLog ("PluginModule: plug-in \"" + name + "\" refused: " + reason);
    // Puts the selection back to the recorded name. The listener then sees a name equal to
    // pluginName and starts no new load.
    pluginNameValue->setValue (pluginName);

    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Plugin abgelehnt",
                                            "\"" + name + "\" wurde NICHT geladen.\n\n" + reason);
}

juce::String PluginModule::getPluginState()
{
    // Without an instance the held state is handed back unchanged, so a patch saved while the
    // plug-in could not be loaded does not lose its settings.
    if (instance == nullptr)
        return heldState;

    juce::MemoryBlock block;
    instance->getStateInformation (block);
    return juce::Base64::toBase64 (block.getData(), block.getSize());
}

bool PluginModule::setPluginState (juce::String state)
{
    juce::MemoryOutputStream decoded;

    // Decoded before looking for an instance, so bad text is rejected at once instead of being
    // held and failing later.
    if (! juce::Base64::convertFromBase64 (decoded, state))
    {
        juce::Logger::writeToLog ("PluginModule::setPluginState: " + pluginName + " state is not valid Base64; not restored.");
        return false;
    }

    if (instance == nullptr)
    {
        // Here true means that the state was kept for install, not that a plug-in has accepted it.
        heldState = state;
        return true;
    }

    return restoreState (decoded.getMemoryBlock());
}

// Needs an installed instance; both callers make sure of that. Exceptions from the plug-in end
// here as a log entry and false, so neither a patch load nor install is broken off by one.
bool PluginModule::restoreState (const juce::MemoryBlock& state)
{
    try
    {
        instance->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    }
    catch (const std::exception& e)
    {
        juce::Logger::writeToLog ("PluginModule::setPluginState: " + pluginName + " threw during restore: " + e.what());
        return false;
    }
    catch (...)
    {
        juce::Logger::writeToLog ("PluginModule::setPluginState: " + pluginName + " threw unknown exception during restore.");
        return false;
    }

    return true;
}

//==============================================================================
void PluginModule::openPluginWindow()
{
    if (instance == nullptr)
        return;

    if (editorWindow != nullptr)
    {
        editorWindow->setVisible (true);
        editorWindow->toFront (true);
        return;
    }

    // An editor that exists without our window belongs to someone else, and a plug-in has one
    // active editor at a time.
    if (instance->getActiveEditor() != nullptr)
        return;

    auto* editor = instance->createEditorIfNeeded();
    if (editor == nullptr)
        return;

    editorWindow = std::make_unique<PluginManager::PluginWindow> (pluginName, juce::Colours::lightgrey, juce::DocumentWindow::allButtons);
    editorWindow->setUsingNativeTitleBar (true);
    // The window owns the editor from here on, so destroying the window destroys the editor too.
    editorWindow->setContentOwned (editor, true);
    editorWindow->setAlwaysOnTop (true);
    editorWindow->setResizable (true, true);
    // A VST3 editor made with JUCE runs on a message thread of its own until
    // its view is attached, which happens when the window is shown: a resize
    // before that would reach the editor from this thread while its own thread
    // paints it. So the window is placed first, shown, and only then sized.
    const auto size = juce::Point<int> (editor->getWidth(), editor->getHeight() + 25);
    const auto screen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    // With a display centre of (960, 540) and a size of 600 x 425 the window starts at (660, 328).
    // Without a display half the size serves as the centre, which puts the window at (0, 0).
    const auto centre = screen != nullptr ? screen->userArea.getCentre() : juce::Point<int> (size.x / 2, size.y / 2);
    editorWindow->setTopLeftPosition (centre - size / 2);
    // Above the main window as a tool window, also once the main window is clicked.
    WindowStacking::makeToolWindow (*editorWindow);
    editorWindow->onClose = [this]
    {
        // Deleting the window from its own close button is what JUCE allows;
        // the deferral keeps the button's click handling off a dead window.
        juce::MessageManager::callAsync ([safeThis = juce::Component::SafePointer<PluginModule> (this)]
        {
            // The module may be deleted between the click and this call; the pointer is null then.
            if (safeThis != nullptr)
                safeThis->closePluginWindow();
        });
    };
    editorWindow->setVisible (true);
    editorWindow->setSize (size.x, size.y);
}

//==============================================================================
void PluginModule::eventReceived (Event* event)
{
    if (event == nullptr)
        return;

    // The event belongs to the receiver, so the message is copied out before the event is deleted.
    auto message = event->message;
    delete event;

    // A note-on with velocity 0 means note-off in MIDI. It is turned into a real one with the same
    // channel and note, so the plug-in sees one form only.
    if (message.isNoteOn (true) && message.getVelocity() == 0)
        message = juce::MidiMessage::noteOff (message.getChannel(), message.getNoteNumber(), (juce::uint8) 0);

    queueMidi (message);
}

void PluginModule::queueMidi (const juce::MidiMessage& message)
{
    // Modules that send events on the graph's own thread run before this
    // module in the same walk: their events need no lock.
    if (std::this_thread::get_id() == graphThread.load (std::memory_order_relaxed)
        && ! juce::MessageManager::existsAndIsCurrentThread())
    {
        graphThreadMidi.addEvent (message, 0);
        return;
    }

    const juce::ScopedLock lock (midiQueueLock);
    // Events carry no time within the block: all are queued at sample 0 and take effect at the
    // start of the next block that collects them.
    midiQueue.addEvent (message, 0);
}

//==============================================================================
void PluginModule::process()
{
    // While something else drives the plug-in, the walk through the graph must not render it a
    // second time. The overloads that take a MIDI buffer still do.
    if (externallyDriven.load())
        return;

    processInternal (nullptr, bufferSize);
}

void PluginModule::process (juce::MidiBuffer* midi)
{
    processInternal (midi, bufferSize);
}

void PluginModule::process (juce::MidiBuffer* midi, int numSamples)
{
    processInternal (midi, numSamples);
}

void PluginModule::silenceOutputs (int numSamples)
{
    if (pins.size() < 4)
        return;

    // The count is limited to each buffer's own length: 1024 samples asked of a 512-sample buffer
    // clear 512.
    for (const auto position : { pinLeftOut, pinRightOut })
        if (auto* buffer = pins[(size_t) position]->buffer.get())
            buffer->clear (0, juce::jlimit (0, buffer->getNumSamples(), numSamples));
}

void PluginModule::storePosition (juce::int64 samplePosition)
{
    juce::AudioPlayHead::PositionInfo position;
    const auto seconds = (double) samplePosition / (preparedSampleRate > 0.0 ? preparedSampleRate : 44100.0);
    auto* project = Project::getInstance();
    const double bpm = project != nullptr ? (double) project->tempo.load() : 120.0;
    // At 120 bpm and 44100 Hz, sample 110250 is 2.5 s or 5 quarter notes. The bar start is floor
    // (5 * 0.25) * 4 = 4, which relies on the fixed 4/4 time below.
    const double quarterNotes = bpm / 60.0 * seconds;

    position.setTimeInSamples (samplePosition);
    position.setTimeInSeconds (seconds);
    position.setBpm (bpm);
    position.setPpqPosition (quarterNotes);
    position.setPpqPositionOfLastBarStart (std::floor (quarterNotes * 0.25) * 4.0);
    position.setTimeSignature (juce::AudioPlayHead::TimeSignature { 4, 4 });
    position.setIsPlaying (playHead.playing.load());
    position.setIsRecording (playHead.recording.load());
    playHead.setPosition (position);
}

void PluginModule::processInternal (juce::MidiBuffer* midi, int numSamples)
{
    // Stored before the lock is tried, so queueMidi recognises the graph's thread even for blocks
    // that are skipped.
    graphThread.store (std::this_thread::get_id(), std::memory_order_relaxed);

    const juce::ScopedTryLock lock (processingLock);

    if (! lock.isLocked() || prepareRequested.load())
    {
        // Being replaced or prepared: a silent block, the queue waits.
        silenceOutputs (numSamples);
        return;
    }

    auto* plugin = instance.get();
    if (plugin == nullptr)
        return;

    // The plug-in must never get more samples than it was prepared for. On the message thread
    // requestPrepare prepares at once, which works because the lock is re-entrant, yet this block
    // stays silent either way.
    if (numSamples > preparedBlockSize)
    {
        requestPrepare (preparedSampleRate, numSamples);
        silenceOutputs (numSamples);
        return;
    }

    const int n = juce::jmax (0, numSamples);

    // Exchange takes the request and clears it in one step, so each request resets once and one
    // arriving just afterwards is kept for the next block.
    if (resetRequest.exchange (false))
        plugin->reset();

    // -1 stands for no pending jump; 0 is a valid target.
    if (const auto pending = pendingPosition.exchange (-1); pending >= 0)
        playPosition.exchange (pending);

    storePosition (playPosition.load());

    const int channels = juce::jmax (plugin->getTotalNumInputChannels(), plugin->getTotalNumOutputChannels());
    // The last argument keeps the memory already allocated. Clearing then makes every channel
    // without a source silent rather than a repeat of the previous block.
    pluginBuffer.setSize (channels, n, false, false, true);
    pluginBuffer.clear();

    // Both main inputs need a source buffer before either is copied. A source that is connected
    // but cleared passes this test and simply leaves its channel at zero.
    if (pins.size() >= 4 && n > 0 && plugin->getTotalNumInputChannels() >= 2
        && hasFirstSourceBuffer (pins[pinLeftIn]) && hasFirstSourceBuffer (pins[pinRightIn]))
    {
        if (const auto* left = firstSourceAudio (pins[pinLeftIn]))
            pluginBuffer.copyFrom (0, 0, left, n);
        if (const auto* right = firstSourceAudio (pins[pinRightIn]))
            pluginBuffer.copyFrom (1, 0, right, n);
    }

    for (int side = 0; side < sideChainChannels && n > 0; ++side)
    {
        const auto position = sideChainPinIndex[side];
        // Side-chain channels follow the main stereo pair, so the two sides land in channels 2 and
        // 3.
        const auto channel = 2 + side;

        if (position >= 0 && position < (int) pins.size() && pluginBuffer.getNumChannels() > channel)
            if (const auto* source = firstSourceAudio (pins[(size_t) position]))
                pluginBuffer.copyFrom (channel, 0, source, n);
    }

    juce::MidiBuffer* blockMidi = midi;

    if (blockMidi == nullptr)
    {
        // Only tried, so a thread adding events never makes the audio thread wait. Swapping
        // exchanges the storage without copying, and it hands the queue an empty buffer because
        // midiInBlock is cleared after every block that uses it.
        const juce::ScopedTryLock queueLock (midiQueueLock);

        // A busy queue keeps its events for the next block.
        if (queueLock.isLocked())
            midiInBlock.swapWith (midiQueue);

        midiInBlock.addEvents (graphThreadMidi, 0, -1, 0);
        graphThreadMidi.clear();
        blockMidi = &midiInBlock;
    }

    plugin->processBlock (pluginBuffer, *blockMidi);

    // The plug-in may have left events of its own here. Without this they, and the ones just
    // played, would swap into the queue and be played again. A buffer passed in stays as the
    // plug-in left it.
    if (blockMidi == &midiInBlock)
        midiInBlock.clear();

    if (plugin->getTotalNumOutputChannels() >= 2 && pins.size() >= 4
        && pins[pinLeftOut]->buffer != nullptr && pins[pinRightOut]->buffer != nullptr)
    {
        const auto gain = externallyDriven.load() ? drivenOutputGain : graphOutputGain;

        for (const auto& [position, channel] : { std::pair { pinLeftOut, 0 }, std::pair { pinRightOut, 1 } })
        {
            auto& out = *pins[(size_t) position]->buffer;
            // An output buffer may be shorter than the block, so the copy stops at whichever ends
            // first.
            const int frames = juce::jmin (n, out.getNumSamples());
            juce::FloatVectorOperations::copyWithMultiply (out.getWritePointer (0), pluginBuffer.getReadPointer (channel), gain, frames);
        }
    }

    // The position runs on by itself only in the graph and while playing. At 1000 with a block of
    // 512 the next block starts at 1512.
    if (! externallyDriven.load() && playHead.playing.load())
        playPosition.fetch_add (n);
}

void PluginModule::processBuffer (juce::AudioBuffer<float>& buffer, long long samplePosition, bool playing, bool recording)
{
    const juce::ScopedTryLock lock (processingLock);

    // Here a skipped block leaves the caller's buffer as it came, so the signal passes through
    // unprocessed, whereas processInternal clears its outputs.
    if (! lock.isLocked() || prepareRequested.load() || instance == nullptr)
        return;

    const int n = buffer.getNumSamples();

    if (n > preparedBlockSize)
    {
        requestPrepare (preparedSampleRate, n);
        return;
    }

    playHead.playing = playing;
    playHead.recording = recording;
    storePosition (samplePosition);

    const int channels = juce::jmax (instance->getTotalNumInputChannels(), instance->getTotalNumOutputChannels());

    // With enough channels the plug-in works directly in the caller's buffer. A plug-in with 4
    // inputs on a stereo strip goes through pluginBuffer instead: channels 2 and 3 are silent, and
    // only 0 and 1 are copied back.
    if (buffer.getNumChannels() >= channels)
    {
        instance->processBlock (buffer, noMidi);
    }
    else
    {
        // The plug-in wants more channels (a side chain) than the strip has.
        pluginBuffer.setSize (channels, n, false, false, true);
        pluginBuffer.clear();
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            pluginBuffer.copyFrom (channel, 0, buffer, channel, 0, n);

        instance->processBlock (pluginBuffer, noMidi);

        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            buffer.copyFrom (channel, 0, pluginBuffer, channel, 0, n);
    }

    // A plug-in may write MIDI output into the buffer; it must be empty again for the next block.
    noMidi.clear();
}

//==============================================================================
void PluginModule::setSampleRate (float rate)
{
    Module::setSampleRate (rate);

    // Compared as float because the new rate arrives as one; a double with more digits would
    // otherwise differ every time and prepare again for nothing.
    if (instance != nullptr && (float) preparedSampleRate != rate && rate > 0.0f)
        requestPrepare (rate, preparedBlockSize);
}

void PluginModule::setBuffersize (int size)
{
    Module::setBuffersize (size);

    // Only growth matters: a plug-in prepared for a longer block also takes shorter ones.
    if (instance != nullptr && bufferSize > preparedBlockSize)
        requestPrepare (preparedSampleRate, bufferSize);
}

void PluginModule::requestPrepare (double rate, int blockSize)
{
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        prepareNow (rate, blockSize);
        return;
    }

    // Off the message thread (the audio callback): the module skips its
    // blocks until the timer has prepared the plug-in again.
    requestedRate = rate;
    // Several requests may arrive before the timer runs; the largest block size wins. The flag is
    // set last, so a timer that sees it also finds the rate and size.
    requestedBlockSize = juce::jmax (blockSize, requestedBlockSize.load());
    prepareRequested = true;
}

void PluginModule::prepareNow (double rate, int blockSize)
{
    // Waits for a block in progress, since the plug-in must not render while its resources are
    // released and made anew.
    const juce::ScopedLock lock (processingLock);

    if (instance == nullptr)
        return;

    const auto size = juce::jmax (1, blockSize);
    instance->releaseResources();
    instance->prepareToPlay (rate, size);

    const int channels = juce::jmax (2, instance->getTotalNumInputChannels(), instance->getTotalNumOutputChannels());
    pluginBuffer.setSize (channels, size, false, true, false);
    preparedSampleRate = rate;
    preparedBlockSize = size;
    // Set back to 0 so that an old large request does not carry over into the next one.
    requestedBlockSize = 0;
    prepareRequested = false;
}

void PluginModule::timerCallback()
{
    // The block size never shrinks here: prepared for 2048 and asked for 512 at a new rate, the
    // plug-in is prepared for 2048 again.
    if (prepareRequested.load())
        prepareNow (requestedRate.load(), juce::jmax (preparedBlockSize, requestedBlockSize.load()));
}

//==============================================================================
void PluginModule::configurePins()
{
    // The audio pins are addressed by position, so anything inserted among or ahead of them would
    // shift the pin constants.
    ControlPins::add (*this, { { Terminal::IN, Terminal::AUDIO, "L", "", true },
                               { Terminal::IN, Terminal::AUDIO, "R", "", true },
                               { Terminal::OUT, Terminal::AUDIO, "L", "", true },
                               { Terminal::OUT, Terminal::AUDIO, "R", "", true },
                               { Terminal::IN, Terminal::EVENT, "G", "", true } });
}

juce::String PluginModule::getCategory()   { return "FX"; }

void PluginModule::createProperties()
{
    pluginNameValue = std::make_unique<juce::Value>();
    nameListener = std::make_unique<PluginValueListener> (*this, *pluginNameValue);
}

juce::Array<juce::PropertyComponent*>* PluginModule::getProperties()
{
    propertyList.clear();

    const auto& names = PluginManager::getInstance()->getPlugins();
    juce::Array<juce::var> values;
    // The values are the names themselves, so a choice puts into the value exactly the text that
    // the listener passes to selectPlugin.
    for (const auto& name : names)
        values.add (name);

    choiceProperty = new juce::ChoicePropertyComponent (*pluginNameValue, "Plugin", names, values);
    propertyList.add (choiceProperty);
    return &propertyList;
}

void PluginModule::paint (juce::Graphics& g)
{
    Module::paint (g);

    // A plug: body, two prongs and a cable, in a 64 x 64 box at (25, 40).
    const juce::Rectangle<float> box (25.0f, 40.0f, 64.0f, 64.0f);
    g.setColour (juce::Colours::white.withAlpha (0.85f));
    // The parts meet without gaps: the prongs end at 8 + 12 = 20, the top of the body, and the
    // cable starts at 20 + 26 = 46, its lower edge.
    g.fillRoundedRectangle (box.getX() + 14.0f, box.getY() + 20.0f, 36.0f, 26.0f, 5.0f);
    g.fillRect (box.getX() + 22.0f, box.getY() + 8.0f, 5.0f, 12.0f);
    g.fillRect (box.getX() + 37.0f, box.getY() + 8.0f, 5.0f, 12.0f);

    juce::Path cable;
    cable.startNewSubPath (box.getCentreX(), box.getY() + 46.0f);
    cable.cubicTo (box.getCentreX(), box.getY() + 58.0f, box.getX() + 10.0f, box.getY() + 52.0f, box.getX() + 6.0f, box.getBottom());
    g.strokePath (cable, juce::PathStrokeType (3.0f));
}
