#include "graph/PrefabFactory.h"

#include "engine/AudioIn.h"
#include "engine/AudioInSelector.h"
#include "engine/AudioOut.h"
#include "engine/AuxOut.h"
#include "engine/BusOut.h"
#include "engine/TerminalModule.h"
#include "graph/Module.h"
#include "graph/PrefabIcons.h"
#include "modules/sound/ADSRModule.h"
#include "modules/sound/ChorusModule.h"
#include "modules/sound/DelayModule.h"
#include "modules/sound/DistortionModule.h"
#include "modules/sound/FeedbackModule.h"
#include "modules/sound/GainModule.h"
#include "modules/sound/HPFilterModule.h"
#include "modules/sound/LFOModule.h"
#include "modules/sound/LPFilterModule.h"
#include "modules/sound/OscillatorModule.h"
#include "modules/sound/RandomModule.h"
#include "modules/sound/ReverbModule.h"
#include "modules/sound/SVFilterModule.h"
#include "modules/sound/SamplerModule.h"
#include "modules/sound/StereoSVFilterModule.h"
#include "modules/sound/SuperSawModule.h"
#include "modules/sound/ThreeBandEQModule.h"
#include "modules/sound/VocoderModule.h"
#include "modules/sound/dsp/Pulse.h"
#include "modules/sound/dsp/Sawtooth.h"
#include "modules/sound/dsp/Sine.h"
#include "modules/sound/dsp/WhiteNoise.h"
#include "project/AudioManager.h"

JUCE_IMPLEMENT_SINGLETON (PrefabFactory)

namespace
{
    struct TableRow
    {
        int id;
        const char* name;
        const char* category;
    };

    // The stable contract with every patch file ever written: never move an id.
    constexpr TableRow table[] {
        { 36, "ValueToEvent", "MIDI" },          { 37, "Feedback", "Math" },
        { 38, "TransformGeometry", "Graphics" }, { 39, "MergeGeometry", "Graphics" },
        { 40, "Donut", "Graphics" },             { 41, "Box", "Graphics" },
        { 42, "Magnitude", "Audio" },            { 43, "Geometry", "Graphics" },
        { 44, "Vector", "Math" },                { 45, "Event Display", "Debug" },
        { 46, "3-Band EQ", "Audio" },            { 47, "Midi Recorder", "MIDI" },
        { 48, "Track In", "Input / Output" },    { 49, "Compare", "Math" },
        { 50, "TextInput", "Controls" },         { 51, "Trigger timer", "MIDI" },
        { 52, "Slider", "Controls" },            { 53, "Sampler", "Sound sources" },
        { 54, "Label", "Controls" },             { 55, "Pitch to freq", "Math" },
        { 56, "Invert value", "Math" },          { 57, "Multiply value", "Math" },
        { 58, "Display value", "Debug" },        { 59, "Add value", "Math" },
        { 60, "Add signal", "Math" },            { 61, "Midi gate", "MIDI" },
        { 62, "Midi out", "MIDI" },              { 63, "Midi note", "MIDI" },
        { 64, "Sawtooth", "Sound sources" },     { 65, "White noise", "Sound sources" },
        { 66, "Audio out", "Input / Output" },   { 67, "Constant", "Math" },
        { 68, "LP filter", "Filter" },           { 69, "Knob", "Controls" },
        { 70, "ADSR", "Input / Output" },        { 71, "Sine", "Sound sources" },
        { 72, "Random", "Sound sources" },       { 73, "Stereo delay", "FX" },
        { 74, "HP filter", "Filter" },           { 75, "Scope", "Debug" },
        { 76, "Audio in", "Input / Output" },    { 77, "Aux out", "Input / Output" },
        { 78, "Distortion", "FX" },              { 79, "Plugin", "FX" },
        { 80, "Step sequencer", "MIDI" },        { 81, "Pulse", "Sound sources" },
        { 82, "Mixer", "Audio" },                { 83, "Terminal In", "Input / Output" },
        { 84, "Terminal Out", "Input / Output" }, { 85, "Reverb", "FX" },
        { 86, "Pitch bend", "MIDI" },            { 87, "Audio recorder", "Audio" },
        { 88, "Pad", "Controls" },               { 89, "Midi clock", "MIDI" },
        { 90, "Image", "Controls" },             { 91, "Keyboard", "Controls" },
        { 92, "Publisher", "Controls" },         { 93, "Subscriber", "Controls" },
        { 94, "Chorus", "FX" },                  { 95, "LED", "Controls" },
        { 96, "And", "Logic" },                  { 97, "Or", "Logic" },
        { 98, "Not", "Logic" },                  { 99, "Vocoder", "FX" },
        { 100, "Gain", "Audio" },                { 101, "Audio selector", "Audio" },
        { 102, "Radio group", "Controls" },      { 103, "Attenuverter", "Math" },
        { 104, "Slew", "Math" },                 { 105, "S&H", "Math" },
        { 106, "LFO", "Sound sources" },         { 107, "Clock Div", "MIDI" },
        { 108, "SVF", "Filter" },                { 109, "Quantizer", "Math" },
        { 110, "SuperSaw", "Sound sources" },    { 111, "Seq Switch", "Audio" },
        { 112, "Stereo SVF", "Filter" },         { 113, "Stereo Mixer", "Audio" },
        { 114, "Bus out", "Input / Output" },    { 115, "Trigger Script", "MIDI" },
        { 116, "Binary Counter", "Logic" },      { 117, "T-Flip-Flop", "Logic" },
    };

    template <typename ModuleClass>
    Module* withRateAndBlock (PrefabFactory&, int, double sampleRate, int bufferSize)
    {
        return new ModuleClass (sampleRate, bufferSize);
    }

    template <typename Voice>
    Module* oscillator (PrefabFactory& factory, int id, double sampleRate, int bufferSize)
    {
        // The module owns and frees its own copy of the icon.
        return new OscillatorModule<Voice> (sampleRate, bufferSize, new juce::Image (factory.getIcon (id)));
    }

    Module* named (Module* module, const juce::String& name)
    {
        module->setName (name);
        return module;
    }
}

PrefabFactory::PrefabFactory()
{
    for (const auto& row : table)
        prefabs.emplace (row.id, Prefab (row.name, row.category));

    addBuilders();
    loadIcons();

    categories = std::make_unique<juce::StringArray> (juce::StringArray {
        "Audio", "Controls", "Filter", "Graphics", "Logic", "Math",
        "Input / Output", "MIDI", "Sound sources", "FX", "Debug" });
}

PrefabFactory::~PrefabFactory()
{
    clearSingletonInstance();
}

void PrefabFactory::loadIcons()
{
    for (int id = firstPrefabId; id <= lastPrefabId; ++id)
        if (auto icon = PrefabIcons::forPrefab (id); icon.isValid())
            icons.emplace (id, icon);
}

void PrefabFactory::addBuilders()
{
    // Classes built by their own constructors; the catalogue's name, where it
    // gives one, follows the constructor.
    builders["Feedback"] = [] (PrefabFactory&, int, double, int) -> Module* { return new FeedbackModule(); };
    builders["3-Band EQ"] = withRateAndBlock<ThreeBandEQModule>;
    builders["Sampler"] = [] (PrefabFactory&, int, double rate, int block) -> Module*
    {
        return new SamplerModule (rate, block, AudioManager::getInstance()->getFormatManager());
    };
    builders["Sawtooth"] = [] (PrefabFactory& f, int id, double rate, int block) { return named (oscillator<Sawtooth> (f, id, rate, block), "Sawtooth"); };
    builders["White noise"] = [] (PrefabFactory& f, int id, double rate, int block) { return named (oscillator<WhiteNoise> (f, id, rate, block), "Noise"); };
    builders["Sine"] = [] (PrefabFactory& f, int id, double rate, int block) { return named (oscillator<Sine> (f, id, rate, block), "Sine"); };
    builders["Pulse"] = [] (PrefabFactory& f, int id, double rate, int block) { return named (oscillator<Pulse> (f, id, rate, block), "Pulse"); };
    builders["LP filter"] = withRateAndBlock<LPFilterModule>;
    builders["ADSR"] = withRateAndBlock<ADSRModule>;
    builders["Random"] = withRateAndBlock<RandomModule>;
    builders["Stereo delay"] = withRateAndBlock<DelayModule>;
    builders["HP filter"] = withRateAndBlock<HPFilterModule>;
    builders["Distortion"] = withRateAndBlock<DistortionModule>;
    builders["Terminal In"] = [] (PrefabFactory&, int, double, int) -> Module* { return new TerminalModule (Terminal::IN, Terminal::VALUE); };
    builders["Terminal Out"] = [] (PrefabFactory&, int, double, int) -> Module* { return new TerminalModule (Terminal::OUT, Terminal::VALUE); };
    builders["Reverb"] = withRateAndBlock<ReverbModule>;
    builders["Chorus"] = withRateAndBlock<ChorusModule>;
    builders["Vocoder"] = withRateAndBlock<VocoderModule>;
    builders["Gain"] = [] (PrefabFactory&, int, double rate, int block) -> Module* { return new GainModule ((float) rate, block); };
    builders["LFO"] = withRateAndBlock<LFOModule>;
    builders["SVF"] = withRateAndBlock<SVFilterModule>;
    builders["Audio out"] = [] (PrefabFactory&, int, double, int) -> Module* { return new AudioOut(); };
    builders["Audio in"] = [] (PrefabFactory&, int, double, int) -> Module* { return new AudioIn(); };
    builders["Aux out"] = [] (PrefabFactory&, int, double, int) -> Module* { return new AuxOut(); };
    builders["Bus out"] = [] (PrefabFactory&, int, double, int) -> Module* { return new BusOut(); };
    builders["Audio selector"] = [] (PrefabFactory&, int, double, int block) -> Module* { return new AudioInSelector (block); };
    builders["SuperSaw"] = withRateAndBlock<SuperSawModule>;
    builders["Stereo SVF"] = withRateAndBlock<StereoSVFilterModule>;
}

Module* PrefabFactory::getPrefab (int id, float sampleRate, int bufferSize)
{
    if (id == 0)
        return nullptr;

    // An unknown id (a damaged or newer file) is answered without adding an
    // entry, so later listings of the catalogue stay clean.
    auto entry = prefabs.find (id);

    if (entry == prefabs.end())
        return nullptr;

    auto builder = builders.find (entry->second.name);

    if (builder == builders.end())
    {
        juce::Logger::writeToLog ("PrefabFactory: no module class for prefab " + juce::String (id)
                                  + " ('" + entry->second.name + "') in this build");
        return nullptr;
    }

    if (entry->second.name == "Track In" && trackNavigator == nullptr)
        return nullptr;

    auto* module = builder->second (*this, id, (double) sampleRate, bufferSize);

    if (module == nullptr)
        return nullptr;

    module->index = nextIndex;
    module->setId (id);
    ++entry->second.count;
    module->configurePins();
    module->setSampleRate (sampleRate);
    module->setBuffersize (bufferSize);
    ++nextIndex;
    return module;
}

void PrefabFactory::reset()
{
    for (auto& [id, prefab] : prefabs)
        prefab.count = 0;

    nextIndex = 1;
}

void PrefabFactory::raiseNextIndexAbove (juce::int64 index)
{
    if (index < std::numeric_limits<juce::int64>::max() && nextIndex <= index)
        nextIndex = index + 1;
}

juce::Image PrefabFactory::getIcon (int id) const
{
    auto icon = icons.find (id);
    return icon != icons.end() ? icon->second : juce::Image();
}
