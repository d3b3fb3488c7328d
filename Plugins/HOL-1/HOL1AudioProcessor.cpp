/*
 * Runs the reverb for the host: it passes audio to the engine and decides when a new impulse
 * response is rendered. Two dirty flags split the work: paramsDirty is picked up by the next
 * processBlock, while irDirty waits for the timer or the async update, which call
 * rebuildAndLoadIR. prepareToPlay does both jobs at once. A render goes first to the observer and
 * then to the engine. irWorkLock is the outer lock; the name and callback locks are held just long
 * enough to copy a value.
 */
#include "HOL1AudioProcessor.h"

#include "HOL1AudioProcessorEditor.h"
#include "ProcessorHelpers.h"

namespace
{
    using ProcessorHelpers::floatParameter;

    // These names are written into saved host state. Under another name an old session's IR choice
    // would not be found and would fall back to defaultIRName.
    const juce::Identifier irProperty ("hol1_ir");
    const juce::Identifier presetProperty ("hol1_preset");

    /** How often the message thread looks for IR rebuilds asked for by automation. */
    constexpr int rebuildPollMilliseconds = 40;
}

const juce::StringArray& HOL1AudioProcessor::parameterIds()
{
    // The order is a contract: rawValues is filled in it, rebuildAndLoadIR reads 0 and 1 as size
    // and decay, and updateEngineParameters reads 2 to 8 as pre-delay to output.
    static const juce::StringArray ids { "size", "decay", "predelay", "lowcut", "highcut", "modulation", "width", "mix", "output" };
    return ids;
}

juce::AudioProcessorValueTreeState::ParameterLayout HOL1AudioProcessor::createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (floatParameter ("size", "Size", 0.0f, 1.0f, 0.001f, 1.0f, 0.5f),
                floatParameter ("decay", "Decay", 0.0f, 1.0f, 0.001f, 1.0f, 0.5f),
                floatParameter ("predelay", "Pre-Delay", 0.0f, 500.0f, 0.1f, 1.0f, 20.0f, "ms"),
                floatParameter ("lowcut", "Low Cut", 20.0f, 1000.0f, 1.0f, 0.40903395f, 90.0f, "Hz"),
                floatParameter ("highcut", "High Cut", 500.0f, 20000.0f, 1.0f, 0.3374418f, 10000.0f, "Hz"),
                floatParameter ("modulation", "Modulation", 0.0f, 1.0f, 0.001f, 1.0f, 0.25f),
                floatParameter ("width", "Width", 0.0f, 1.5f, 0.001f, 1.0f, 1.0f),
                floatParameter ("mix", "Mix", 0.0f, 1.0f, 0.001f, 1.0f, 0.3f),
                floatParameter ("output", "Output", -24.0f, 24.0f, 0.1f, 1.0f, 0.0f, "dB"));
    return layout;
}

HOL1AudioProcessor::HOL1AudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, nullptr, "PARAMETERS", createParameterLayout()),
      presetManager (apvts, { "HOL-1", "HOL1Preset", true })
{
    // The factory list once, here: preparing never touches parameters, the IR
    // choice or presets, so whatever the host restored stays. The defaults are "Default".
    presetManager.buildFactoryPresets();
    presetManager.currentPresetName = "Default";
    presetManager.currentIsFactory = true;
    // The IR name is not a parameter, so the preset manager reaches it through these two
    // callbacks.
    presetManager.onIRSelected = [this] (const juce::String& name) { setSelectedIRName (name); };
    presetManager.getSelectedIRName = [this] { return getSelectedIRName(); };

    for (int i = 0; i < parameterIds().size(); ++i)
    {
        // Keeps pointers to the atomics, so the audio thread reads values without looking them up
        // by name. An ID missing from the layout would leave a null pointer here that later loads
        // dereference.
        rawValues[(size_t) i] = apvts.getRawParameterValue (parameterIds()[i]);
        apvts.addParameterListener (parameterIds()[i], this);
    }

    // Started last, since a tick may render and needs the pointers filled above.
    startTimer (rebuildPollMilliseconds);
}

HOL1AudioProcessor::~HOL1AudioProcessor()
{
    stopTimer();
    cancelPendingUpdate();
    for (const auto& id : parameterIds())
        apvts.removeParameterListener (id, this);

    // Hosts may delete the plug-in on another thread than its message thread:
    // wait for a rebuild that is under way there, and let none start.
    const juce::ScopedLock work (irWorkLock);
    closing.store (true);
}

const juce::String HOL1AudioProcessor::getName() const { return "HOL-1"; }

void HOL1AudioProcessor::prepareToPlay (double sampleRate, int maximumBlockSize)
{
    // Under the IR lock: a rebuild on the message thread must not hand the
    // convolution a room while it is being prepared.
    const juce::ScopedLock work (irWorkLock);
    engine.prepare (sampleRate, maximumBlockSize);
    engine.irLoaded.store (false);
    // The rate must be set before the scan and the render below, because the finished IR is passed
    // on together with it.
    irLibrary.sampleRate = sampleRate;
    irLibrary.rescanUserIRs();
    updateEngineParameters();
    paramsDirty.store (false);
    // Renders on the calling thread instead of waiting for the timer. It takes irWorkLock again,
    // which a juce::CriticalSection allows its owner.
    rebuildAndLoadIR();
    irDirty.store (false);
}

void HOL1AudioProcessor::releaseResources()
{
    const juce::ScopedLock work (irWorkLock);
    engine.reset();
}

void HOL1AudioProcessor::parameterChanged (const juce::String& parameterID, float)
{
    // Possibly the audio thread under automation: flags only, the timer or the next block does the work.
    if (parameterID == "size" || parameterID == "decay")
        irDirty.store (true);
    else
        paramsDirty.store (true);
}

// Raises the flag in any case; the async update just shortens the wait when the caller is on the
// message thread. Requests from other threads are found by the timer, which looks every 40 ms.
void HOL1AudioProcessor::requestIRRebuild()
{
    irDirty.store (true);
    if (juce::MessageManager::existsAndIsCurrentThread())
        triggerAsyncUpdate();
}

void HOL1AudioProcessor::handleAsyncUpdate()
{
    const juce::ScopedLock work (irWorkLock);
    // The flag is cleared before the render, so a change that comes in meanwhile raises it again
    // and gets its own render. Several changes between two passes cost a single one.
    if (! closing.load() && irDirty.exchange (false))
        rebuildAndLoadIR();
}

void HOL1AudioProcessor::timerCallback()
{
    const juce::ScopedLock work (irWorkLock);
    if (closing.load())
        return;
    takeRestoredPresetName();
    engine.convolution.releaseRetired();
    handleAsyncUpdate();
}

void HOL1AudioProcessor::takeRestoredPresetName()
{
    // The exchange lets one call take each restored name, whether it comes from
    // setStateInformation or from the timer.
    if (! presetNameRestored.exchange (false))
        return;

    {
        const juce::ScopedLock lock (irNameLock);
        presetManager.currentPresetName = restoredPresetName;
    }
    const auto& factory = presetManager.factoryPresets;
    // The state holds just the name, so whether the preset is a factory one is worked out from the
    // list.
    presetManager.currentIsFactory = std::any_of (factory.begin(), factory.end(), [this] (const PresetManager::Preset& preset)
    {
        return preset.name == presetManager.currentPresetName;
    });
    presetManager.sendChangeMessage();
}

void HOL1AudioProcessor::setSelectedIRName (const juce::String& name)
{
    {
        // The inner scope frees the lock before the rebuild is requested. Choosing the current
        // name again returns early and costs no render.
        const juce::ScopedLock lock (irNameLock);
        if (name == selectedIRName)
            return;
        selectedIRName = name;
    }
    requestIRRebuild();
}

juce::String HOL1AudioProcessor::getSelectedIRName() const
{
    const juce::ScopedLock lock (irNameLock);
    return selectedIRName;
}

void HOL1AudioProcessor::setOnIRRendered (IRRenderedCallback callback)
{
    const juce::ScopedLock lock (irCallbackLock);
    onIRRendered = std::move (callback);
}

void HOL1AudioProcessor::rescanUserIRs()
{
    const juce::ScopedLock work (irWorkLock);
    irLibrary.rescanUserIRs();
}

juce::File HOL1AudioProcessor::getUserIRFolder() const
{
    return irLibrary.getUserIRFolder();
}

std::vector<IRLibrary::Entry> HOL1AudioProcessor::getIREntries() const
{
    const juce::ScopedLock work (irWorkLock);
    return irLibrary.entries;
}

void HOL1AudioProcessor::rebuildAndLoadIR()
{
    const juce::ScopedLock work (irWorkLock);
    if (irLibrary.entries.empty())
        return;

    const auto name = getSelectedIRName();
    auto index = irLibrary.indexOf (name);
    if (index < 0)
    {
        // A name the library no longer has (a deleted user IR): the first entry, and a rebuild that finds it.
        index = 0;
        setSelectedIRName (irLibrary.entries.front().name);
    }

    juce::String description;
    auto ir = irLibrary.renderIR (index, rawValues[0]->load(), rawValues[1]->load(), description);

    // The observer is copied under its lock and called outside it, so a slow one does not hold up
    // setOnIRRendered. It is called before the load because the buffer is then moved into the
    // engine.
    IRRenderedCallback callback;
    {
        const juce::ScopedLock lock (irCallbackLock);
        callback = onIRRendered;
    }
    if (callback)
        callback (ir, irLibrary.sampleRate, description);

    // A render shorter than 16 samples still reaches the observer but is not loaded, so the engine
    // is left as it was.
    if (ir.getNumSamples() >= 16)
        engine.loadImpulseResponse (std::move (ir), irLibrary.sampleRate);
}

void HOL1AudioProcessor::updateEngineParameters() noexcept
{
    const auto value = [this] (size_t index) { return rawValues[index]->load(); };
    engine.predelayMs = value (2);
    engine.lowCutHz = value (3);
    engine.highCutHz = value (4);
    engine.modulation = value (5);
    engine.width = value (6);
    engine.mix = value (7);
    engine.outputDb = value (8);
    // Comes after the last assignment, so the engine works from one complete set of values.
    engine.applyParameters();
}

void HOL1AudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    for (auto channel = getTotalNumInputChannels(); channel < getTotalNumOutputChannels(); ++channel)
        buffer.clear (channel, 0, buffer.getNumSamples());

    // Clearing the flag before copying means a change during the copy is picked up by the next
    // block. The step precedes the empty-buffer return, so parameters are applied even then.
    if (paramsDirty.exchange (false))
        updateEngineParameters();

    if (buffer.getNumChannels() == 0 || buffer.getNumSamples() == 0)
        return;

    // A mono buffer has no second channel, which the engine is told by a null right pointer.
    engine.process (buffer.getWritePointer (0), buffer.getNumChannels() > 1 ? buffer.getWritePointer (1) : nullptr,
                    buffer.getNumSamples());
}

// A fixed figure for the host, whatever size and decay are set to.
double HOL1AudioProcessor::getTailLengthSeconds() const { return 25.0; }
bool HOL1AudioProcessor::acceptsMidi() const { return false; }
bool HOL1AudioProcessor::producesMidi() const { return false; }
bool HOL1AudioProcessor::isMidiEffect() const { return false; }

juce::AudioProcessorEditor* HOL1AudioProcessor::createEditor()
{
    return new HOL1AudioProcessorEditor (*this);
}

bool HOL1AudioProcessor::hasEditor() const { return true; }

// Presets live in the preset manager, not in host programs.
int HOL1AudioProcessor::getNumPrograms() { return 1; }
int HOL1AudioProcessor::getCurrentProgram() { return 0; }
void HOL1AudioProcessor::setCurrentProgram (int) {}
const juce::String HOL1AudioProcessor::getProgramName (int) { return {}; }
void HOL1AudioProcessor::changeProgramName (int, const juce::String&) {}

void HOL1AudioProcessor::getStateInformation (juce::MemoryBlock& destination)
{
    // A preset name restored on another thread may not have reached the preset store yet.
    juce::String presetName;
    {
        // While the flag is up, the restored name is newer than the preset manager's, so saving
        // right after loading gives back the name that was loaded.
        const juce::ScopedLock lock (irNameLock);
        presetName = presetNameRestored.load() ? restoredPresetName : presetManager.currentPresetName;
    }

    auto state = apvts.copyState();
    state.setProperty (irProperty, getSelectedIRName(), nullptr);
    state.setProperty (presetProperty, presetName, nullptr);
    if (const auto xml = state.createXml())
        copyXmlToBinary (*xml, destination);
}

void HOL1AudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto state = ProcessorHelpers::stateTreeFromBlock (data, sizeInBytes, apvts.state.getType(), *this);
    // A block that yields no valid tree leaves the parameters, the IR and the preset as they are.
    if (! state.isValid())
        return;

    const auto irName = state.getProperty (irProperty, defaultIRName).toString();
    apvts.replaceState (state);

    // The preset the session was saved with is the current one again, set
    // where the editor reads it: on the message thread.
    if (state.hasProperty (presetProperty))
    {
        {
            const juce::ScopedLock lock (irNameLock);
            restoredPresetName = state.getProperty (presetProperty).toString();
        }
        // Raised after the name is stored, so whoever sees the flag finds the new name.
        presetNameRestored.store (true);
        if (juce::MessageManager::existsAndIsCurrentThread())
            takeRestoredPresetName();
    }

    setSelectedIRName (irName);
    paramsDirty.store (true);
    // setSelectedIRName asks for a rebuild just when the name differs; this request covers a
    // session where the name stays and size or decay changed. Both raise the same flag, so they do
    // not add up to two renders by themselves.
    requestIRRebuild();
}

bool HOL1AudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    return ProcessorHelpers::isMatchingMonoOrStereo (layouts);
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new HOL1AudioProcessor();
}
