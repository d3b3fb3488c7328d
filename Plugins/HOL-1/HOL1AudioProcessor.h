#pragma once

#include "ConvolutionEngine.h"
#include "IRLibrary.h"
#include "XmlPresets/PresetManager.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>

/** HOL-1, a convolution reverb: its buses, nine parameters, host state, the
    engine, the impulse-response library and the preset store.

    "size", "decay" and the IR name shape the impulse response, which is
    rendered off the audio thread (in prepareToPlay, or on the message thread
    when the processor's timer or an asynchronous update sees irDirty); the
    other seven parameters reach the engine at the next block. Parameter
    listeners only raise flags. Rescans and renders of the library run under
    irWorkLock, which the audio thread never takes. */
class HOL1AudioProcessor : public juce::AudioProcessor,
                           private juce::AsyncUpdater,
                           private juce::Timer,
                           private juce::AudioProcessorValueTreeState::Listener
{
public:
    using IRRenderedCallback = std::function<void (const juce::AudioBuffer<float>& ir, double sampleRate, const juce::String& description)>;

    HOL1AudioProcessor();
    ~HOL1AudioProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int) override;
    const juce::String getProgramName (int) override;
    void changeProgramName (int, const juce::String&) override;
    void getStateInformation (juce::MemoryBlock&) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout&) const override;

    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
    static const juce::StringArray& parameterIds();

    /** Selects a library entry by name and asks for a rebuild when it changed. Any thread but the audio thread. */
    void setSelectedIRName (const juce::String& name);
    juce::String getSelectedIRName() const;

    /** The observer told of every rendered IR, on the thread that rendered it (the editor). */
    void setOnIRRendered (IRRenderedCallback callback);

    /** Renders the selected entry and hands it to the convolution (not the audio thread). */
    void rebuildAndLoadIR();
    /** Marks the IR for a rebuild; on the message thread it starts soon, elsewhere at the next timer tick. */
    void requestIRRebuild();

    /** Rescans the user IR folder under the IR lock. */
    void rescanUserIRs();
    /** userApplicationData / "HOL-1" / "IRs", created when missing. */
    juce::File getUserIRFolder() const;
    /** A copy of the library's entries, taken under the IR lock. */
    std::vector<IRLibrary::Entry> getIREntries() const;
    /** Copies the seven engine parameters into the engine and redesigns its filters. */
    void updateEngineParameters() noexcept;

    juce::AudioProcessorValueTreeState apvts;
    ConvolutionEngine engine;
    PresetManager presetManager;

    static constexpr const char* defaultIRName = "Concert Hall";

private:
    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void handleAsyncUpdate() override;
    void timerCallback() override;
    /** Makes a preset name restored from the host state the current one (message thread). */
    void takeRestoredPresetName();

    IRRenderedCallback onIRRendered;
    juce::CriticalSection irCallbackLock;

    IRLibrary irLibrary;
    juce::CriticalSection irWorkLock;   ///< serialises preparation, rescans and renders; never the audio thread

    juce::String selectedIRName { defaultIRName };
    juce::String restoredPresetName;
    juce::CriticalSection irNameLock;   ///< guards the two names above
    std::atomic<bool> presetNameRestored { false };
    std::atomic<bool> closing { false };   ///< set by the destructor under irWorkLock

    std::atomic<bool> paramsDirty { true };
    std::atomic<bool> irDirty { true };
    std::array<std::atomic<float>*, 9> rawValues {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HOL1AudioProcessor)
};
