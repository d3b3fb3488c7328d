/*
 * Turns a prefab id into a finished module through two maps: the table's id leads to a name, and
 * that name is the key of the function that builds the object. The constructor fills both maps and
 * the icon store; getPrefab then runs the chosen builder and applies the common setup of flag,
 * index, id, pins, rate and block size. Builders receive the factory, so they can fetch an icon or
 * the track navigator at call time. The running index lives in nextIndex, which reset puts back to
 * 1 and raiseNextIndexAbove pushes past a given number.
 */
#include "graph/PrefabFactory.h"

#include "engine/AudioIn.h"
#include "engine/AudioInSelector.h"
#include "engine/AudioOut.h"
#include "engine/AuxOut.h"
#include "engine/BusOut.h"
#include "engine/TerminalModule.h"
#include "graph/Module.h"
#include "modules/control/AddValueModule.h"
#include "modules/control/AdderModule.h"
#include "modules/control/AndModule.h"
#include "modules/control/AttenuverterModule.h"
#include "modules/control/BinaryCounterModule.h"
#include "modules/control/BoxModule.h"
#include "modules/control/ClockDividerModule.h"
#include "modules/control/CompareModule.h"
#include "modules/control/Constant.h"
#include "modules/control/DisplayValueModule.h"
#include "modules/control/DonutModule.h"
#include "modules/control/EventDisplayModule.h"
#include "modules/control/GeometryModule.h"
#include "modules/control/ImageModule.h"
#include "modules/control/InverterModule.h"
#include "modules/control/KeyboardModule.h"
#include "modules/control/Knob.h"
#include "modules/control/LabelModule.h"
#include "modules/control/LedModule.h"
#include "modules/control/MagnitudeModule.h"
#include "modules/control/MergeGeometryModule.h"
#include "modules/control/MidiClock.h"
#include "modules/control/MidiGate.h"
#include "modules/control/MidiNote.h"
#include "modules/control/MidiOut.h"
#include "modules/control/MidiRecorderModule.h"
#include "modules/control/MultiplyModule.h"
#include "modules/control/NotModule.h"
#include "modules/control/OrModule.h"
#include "modules/control/OscilloscopeModule.h"
#include "modules/control/PadModule.h"
#include "modules/control/PitchBendModule.h"
#include "modules/control/PitchToFrequencyModule.h"
#include "modules/control/PublisherModule.h"
#include "modules/control/QuantizerModule.h"
#include "modules/control/RadioGroupModule.h"
#include "modules/control/SampleAndHoldModule.h"
#include "modules/control/SequentialSwitchModule.h"
#include "modules/control/SlewLimiterModule.h"
#include "modules/control/SliderModule.h"
#include "modules/control/StepSequencerModule.h"
#include "modules/control/SubscriberModule.h"
#include "modules/control/TFlipFlopModule.h"
#include "modules/control/TextInputModule.h"
#include "modules/control/TransformGeometryModule.h"
#include "modules/control/TriggerScriptModule.h"
#include "modules/control/TriggerTimerModule.h"
#include "modules/control/ValueToEvent.h"
#include "modules/control/VectorModule.h"
#include "engine/AudioRecorderModule.h"
#include "engine/MixerModule.h"
#include "engine/PluginModule.h"
#include "engine/StereoMixerModule.h"
#include "engine/TrackIn.h"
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

// Defines the static holder behind getInstance(). With the false given in the header's
// declaration, JUCE lets a new catalogue be created after the old one was deleted.
JUCE_IMPLEMENT_SINGLETON (PrefabFactory)

namespace
{
    // One line of the catalogue as plain constants, so the table needs no allocation until the
    // constructor copies it into prefabs.
    struct TableRow
    {
        int id;
        // Doubles as the key into builders and must match the string used in addBuilders letter
        // for letter, spaces and case included. A name without a match makes getPrefab log a line
        // and return null.
        const char* name;
        // Has to be spelled like one of the strings in the categories list that the constructor
        // builds, because the two are separate literals with nothing in the code tying them
        // together.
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

    // For classes whose constructor takes the rate and the block size. Its parameter list is that
    // of Builder, so an instantiation can be stored in the map directly, without a lambda; factory
    // and id go unused here.
    template <typename ModuleClass>
    Module* withRateAndBlock (PrefabFactory&, int, double sampleRate, int bufferSize)
    {
        return new ModuleClass (sampleRate, bufferSize);
    }

    // Shared by the four builders that make an OscillatorModule, which differ in the voice class
    // and in the name they set afterwards. The id is needed to find the picture: 64 for Sawtooth,
    // 65 for White noise, 71 for Sine and 81 for Pulse.
    template <typename Voice>
    Module* oscillator (PrefabFactory& factory, int id, double sampleRate, int bufferSize)
    {
        // The module owns and frees its own copy of the icon.
        return new OscillatorModule<Voice> (sampleRate, bufferSize, new juce::Image (factory.getIcon (id)));
    }

    // Sets the name after construction and hands the same pointer back as a Module*, so a lambda
    // that returns this call needs no explicit return type. The module must not be null, since it
    // is used unchecked.
    Module* named (Module* module, const juce::String& name)
    {
        module->setName (name);
        return module;
    }

    // For classes that take nothing in their constructor. The rate and block size are dropped
    // here; such a module gets them from the setSampleRate and setBuffersize calls at the end of
    // getPrefab.
    template <typename ModuleClass>
    Module* noArguments (PrefabFactory&, int, double, int)
    {
        return new ModuleClass();
    }

    // The classes the catalogue sets up itself on top of Module's default
    // construction: size, name, prefab flags and, for most, clicks that reach
    // the module's own controls.
    enum class Clicks { toModule, toChildren };

    // Returns the concrete class rather than Module*, so that a builder can go on to set members
    // of that class, as the ones for ValueToEvent and Pitch to freq do.
    template <typename ModuleClass>
    ModuleClass* setUp (int width, int height, const juce::String& name, Clicks clicks)
    {
        auto* module = new ModuleClass();

        // A width of 0 keeps the size the module's constructor chose, and the height is then
        // ignored too; Donut and Box are built this way.
        if (width > 0)
            module->setSize (width, height);

        // An empty name likewise leaves the constructor's name in place instead of blanking it.
        if (name.isNotEmpty())
            module->setName (name);

        module->isPrefab = true;
        // getPrefab sets isPrefab again for whatever it builds, but it does not touch isContainer,
        // so for these classes the container flag has to be cleared here.
        module->isContainer = false;

        // The first argument stops the module itself from taking clicks, the second still lets its
        // child components take them. With toModule the component keeps the mouse behaviour it was
        // constructed with.
        if (clicks == Clicks::toChildren)
            module->setInterceptsMouseClicks (false, true);

        return module;
    }
}

// Makes the catalogue complete before anyone can look something up, so getPrefab needs no check
// for a half-filled state. The track navigator is still null at this point and is set from outside
// later.
PrefabFactory::PrefabFactory()
{
    // The map key carries the id, while the id field inside the stored Prefab stays 0. Because
    // emplace does not overwrite, the first row would win if two rows had the same id.
    for (const auto& row : table)
        prefabs.emplace (row.id, Prefab (row.name, row.category));

    addBuilders();
    loadIcons();

    // The eleven names cover the categories used in the table. A row with a new category needs its
    // name added here as well.
    categories = std::make_unique<juce::StringArray> (juce::StringArray {
        "Audio", "Controls", "Filter", "Graphics", "Logic", "Math",
        "Input / Output", "MIDI", "Sound sources", "FX", "Debug" });
}

PrefabFactory::~PrefabFactory()
{
    // Clears the static pointer if it refers to this object, so a later getInstance() does not
    // hand out a deleted catalogue.
    clearSingletonInstance();
}

// Asks for a picture for each id from 36 to 117 and stores the valid ones, so an id without a
// picture has no entry and getIcon answers it with an empty image. The pictures are fetched once
// here, and modules built later share them.
void PrefabFactory::loadIcons()
{
    for (int id = firstPrefabId; id <= lastPrefabId; ++id)
        if (auto icon = PrefabIcons::forPrefab (id); icon.isValid())
            icons.emplace (id, icon);
}

// Registers one function per name in the table. Nothing is constructed here: the functions run
// when getPrefab calls them, so whatever they read from the factory or from AudioManager is the
// state at that moment. A new prefab needs a table row and an entry here under the same name, and
// an id above 117 also needs lastPrefabId raised, or its icon is not loaded.
void PrefabFactory::addBuilders()
{
    // Classes built by their own constructors; the catalogue's name, where it
    // gives one, follows the constructor.
    builders["Feedback"] = [] (PrefabFactory&, int, double, int) -> Module* { return new FeedbackModule(); };
    builders["3-Band EQ"] = withRateAndBlock<ThreeBandEQModule>;
    // The sampler also needs the format manager held by AudioManager. It is looked up when a
    // sampler is built, so filling the catalogue does not itself call AudioManager.
    builders["Sampler"] = [] (PrefabFactory&, int, double rate, int block) -> Module*
    {
        return new SamplerModule (rate, block, AudioManager::getInstance()->getFormatManager());
    };
    // The map key and the name given to the module are separate strings and may differ: the prefab
    // "White noise" yields a module named "Noise". The key has to stay as in the table, whereas
    // the second string is just passed to setName.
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
    // Both terminal prefabs build the same class and start with the type VALUE; the direction
    // passed in is what sets them apart.
    builders["Terminal In"] = [] (PrefabFactory&, int, double, int) -> Module* { return new TerminalModule (Terminal::IN, Terminal::VALUE); };
    builders["Terminal Out"] = [] (PrefabFactory&, int, double, int) -> Module* { return new TerminalModule (Terminal::OUT, Terminal::VALUE); };
    builders["Reverb"] = withRateAndBlock<ReverbModule>;
    builders["Chorus"] = withRateAndBlock<ChorusModule>;
    builders["Vocoder"] = withRateAndBlock<VocoderModule>;
    // The cast back to float loses nothing, because getPrefab receives the rate as a float and
    // widens it to double for the builders. The same holds for the other builders that cast the
    // rate.
    builders["Gain"] = [] (PrefabFactory&, int, double rate, int block) -> Module* { return new GainModule ((float) rate, block); };
    builders["LFO"] = withRateAndBlock<LFOModule>;
    builders["SVF"] = withRateAndBlock<SVFilterModule>;
    builders["Audio out"] = [] (PrefabFactory&, int, double, int) -> Module* { return new AudioOut(); };
    builders["Audio in"] = [] (PrefabFactory&, int, double, int) -> Module* { return new AudioIn(); };
    builders["Aux out"] = [] (PrefabFactory&, int, double, int) -> Module* { return new AuxOut(); };
    builders["Bus out"] = [] (PrefabFactory&, int, double, int) -> Module* { return new BusOut(); };
    builders["Audio selector"] = [] (PrefabFactory&, int, double, int block) -> Module* { return new AudioInSelector (block); };
    // Goes beyond setUp because this class has starting values of its own. They are assigned
    // before createProperties runs, so that call already finds them in place.
    builders["ValueToEvent"] = [] (PrefabFactory&, int, double, int) -> Module*
    {
        auto* module = setUp<ValueToEvent> (120, 100, "ValueToEvent", Clicks::toModule);
        module->channel = 1;
        module->controller = 1;
        module->lastValue = -1.0f;
        module->createProperties();
        return module;
    };
    // The setUp builders may also name the module differently from its prefab: "TransformGeometry"
    // becomes "Transform" and "Geometry" becomes "GeometryView". The prefab is therefore
    // identified by the id that getPrefab sets, not by the module's name.
    builders["TransformGeometry"] = [] (PrefabFactory&, int, double, int) -> Module* { return setUp<TransformGeometryModule> (120, 140, "Transform", Clicks::toChildren); };
    builders["MergeGeometry"] = [] (PrefabFactory&, int, double, int) -> Module* { return setUp<MergeGeometryModule> (120, 140, "Merge", Clicks::toChildren); };
    builders["Donut"] = [] (PrefabFactory&, int, double, int) -> Module* { return setUp<DonutModule> (0, 0, "Donut", Clicks::toModule); };
    builders["Box"] = [] (PrefabFactory&, int, double, int) -> Module* { return setUp<BoxModule> (0, 0, "Box", Clicks::toModule); };
    builders["Magnitude"] = [] (PrefabFactory&, int, double, int) -> Module* { return setUp<MagnitudeModule> (120, 140, "Magnitude", Clicks::toChildren); };
    builders["Geometry"] = [] (PrefabFactory&, int, double, int) -> Module* { return setUp<GeometryModule> (120, 140, "GeometryView", Clicks::toChildren); };
    builders["Vector"] = [] (PrefabFactory&, int, double, int) -> Module* { return setUp<VectorModule> (120, 140, "Vector", Clicks::toChildren); };
    builders["Add signal"] = [] (PrefabFactory&, int, double, int) -> Module* { return setUp<AdderModule> (120, 140, "Add signal", Clicks::toModule); };
    builders["Add value"] = [] (PrefabFactory&, int, double, int) -> Module* { return setUp<AddValueModule> (120, 140, "Add value", Clicks::toModule); };
    builders["Multiply value"] = [] (PrefabFactory&, int, double, int) -> Module* { return setUp<MultiplyModule> (120, 140, "Multiply value", Clicks::toModule); };
    // Writes its text straight into nameLabel, and dontSendNotification keeps the label's
    // listeners from being called for it.
    builders["Pitch to freq"] = [] (PrefabFactory&, int, double, int) -> Module*
    {
        auto* module = setUp<PitchToFrequencyModule> (120, 140, {}, Clicks::toModule);
        module->nameLabel->setText ("Pitch2Freq", juce::dontSendNotification);
        return module;
    };

    builders["Event Display"] = withRateAndBlock<EventDisplayModule>;
    builders["Midi Recorder"] = noArguments<MidiRecorderModule>;
    // Reads the navigator through the factory at call time, so one set long after the constructor
    // still counts. Without a navigator it returns null, which getPrefab passes on before it
    // changes a counter.
    builders["Track In"] = [] (PrefabFactory& f, int, double rate, int block) -> Module*
    {
        return f.trackNavigator != nullptr ? new TrackIn (0, f.trackNavigator, rate, block) : nullptr;
    };
    builders["Compare"] = noArguments<CompareModule>;
    builders["TextInput"] = noArguments<TextInputModule>;
    builders["Trigger timer"] = noArguments<TriggerTimerModule>;
    builders["Slider"] = noArguments<SliderModule>;
    builders["Label"] = [] (PrefabFactory&, int, double, int) -> Module* { return new LabelModule ("Label"); };
    builders["Invert value"] = noArguments<InverterModule>;
    builders["Display value"] = noArguments<DisplayValueModule>;
    // The lambda has no explicit return type because named returns Module*, which is what Builder
    // expects.
    builders["Midi gate"] = [] (PrefabFactory&, int, double, int) { return named (new MidiGate(), "Gate"); };
    builders["Midi out"] = [] (PrefabFactory&, int, double, int) { return named (new MidiOut(), "Midi Out"); };
    builders["Midi note"] = [] (PrefabFactory&, int, double, int) { return named (new MidiNote(), "Note"); };
    builders["Constant"] = noArguments<Constant>;
    builders["Knob"] = noArguments<Knob>;
    builders["Scope"] = withRateAndBlock<OscilloscopeModule>;
    builders["Plugin"] = withRateAndBlock<PluginModule>;
    builders["Step sequencer"] = [] (PrefabFactory&, int, double rate, int block) -> Module* { return new StepSequencerModule ((float) rate, block); };
    builders["Mixer"] = [] (PrefabFactory&, int, double rate, int block) -> Module* { return new MixerModule ((float) rate, block); };
    builders["Pitch bend"] = noArguments<PitchBendModule>;
    builders["Audio recorder"] = [] (PrefabFactory&, int, double rate, int block) -> Module*
    {
        return new AudioRecorderModule (rate, block, AudioManager::getInstance()->getFormatManager());
    };
    builders["Pad"] = [] (PrefabFactory&, int, double, int) { return named (new PadModule(), "Pad"); };
    builders["Midi clock"] = [] (PrefabFactory&, int, double, int) { return named (new MidiClock(), "Clock"); };
    builders["Image"] = noArguments<ImageModule>;
    builders["Keyboard"] = noArguments<KeyboardModule>;
    builders["Publisher"] = noArguments<PublisherModule>;
    builders["Subscriber"] = noArguments<SubscriberModule>;
    builders["LED"] = noArguments<LedModule>;
    builders["And"] = noArguments<AndModule>;
    builders["Or"] = noArguments<OrModule>;
    builders["Not"] = noArguments<NotModule>;
    // Takes the block size alone, like the audio selector above; the sample rate arrives through
    // setSampleRate in getPrefab.
    builders["Radio group"] = [] (PrefabFactory&, int, double, int block) -> Module* { return new RadioGroupModule (block); };
    builders["Attenuverter"] = noArguments<AttenuverterModule>;
    builders["Slew"] = withRateAndBlock<SlewLimiterModule>;
    builders["S&H"] = noArguments<SampleAndHoldModule>;
    builders["Clock Div"] = noArguments<ClockDividerModule>;
    builders["Quantizer"] = noArguments<QuantizerModule>;
    builders["Seq Switch"] = withRateAndBlock<SequentialSwitchModule>;
    builders["Stereo Mixer"] = [] (PrefabFactory&, int, double rate, int block) -> Module* { return new StereoMixerModule ((float) rate, block); };
    builders["Trigger Script"] = noArguments<TriggerScriptModule>;
    builders["Binary Counter"] = noArguments<BinaryCounterModule>;
    builders["T-Flip-Flop"] = noArguments<TFlipFlopModule>;
    builders["SuperSaw"] = withRateAndBlock<SuperSawModule>;
    builders["Stereo SVF"] = withRateAndBlock<StereoSVFilterModule>;
}

// Works in two phases. Everything that can fail comes first and leaves the count and nextIndex as
// they were; once a module exists, the setup below runs straight through and the module is
// returned as a raw pointer that the caller must delete or hand on.
Module* PrefabFactory::getPrefab (int id, float sampleRate, int bufferSize)
{
    if (id == 0)
        return nullptr;

    // An unknown id (a damaged or newer file) is answered without adding an
    // entry, so later listings of the catalogue stay clean.
    auto entry = prefabs.find (id);

    if (entry == prefabs.end())
        return nullptr;

    // The name is the link between the two maps: id 68 gives "LP filter", which gives the builder
    // for LPFilterModule. Searching with find also avoids adding an empty function under a name
    // that has no builder.
    auto builder = builders.find (entry->second.name);

    if (builder == builders.end())
    {
        juce::Logger::writeToLog ("PrefabFactory: no module class for prefab " + juce::String (id)
                                  + " ('" + entry->second.name + "') in this build");
        return nullptr;
    }

    // Returns quietly, without a log line, because a missing navigator is a normal state and not a
    // gap in the catalogue.
    if (entry->second.name == "Track In" && trackNavigator == nullptr)
        return nullptr;

    auto* module = builder->second (*this, id, (double) sampleRate, bufferSize);

    if (module == nullptr)
        return nullptr;

    // The file tells catalogue modules from sub-patches by this flag alone;
    // a catalogue module saved without it reopens as an empty container.
    module->isPrefab = true;
    // Set before configurePins, since Pin.h defines a pin's index as the module index times 100
    // plus its position from 1: the third pin of module 7 has index 703.
    module->index = nextIndex;
    module->setId (id);
    ++entry->second.count;
    module->configurePins();
    // For modules whose constructor was not given the rate or the block size, this is where they
    // arrive. The calls follow configurePins, so the pins have been set up by then.
    module->setSampleRate (sampleRate);
    module->setBuffersize (bufferSize);
    // Advanced last, so the module keeps the old value: after a reset the first module gets index
    // 1 and nextIndex becomes 2.
    ++nextIndex;
    return module;
}

// Keeps the prefabs, builders and icons and resets just the numbering. Indices handed out earlier
// will be handed out again, so modules from before the call must not end up in the same patch as
// new ones.
void PrefabFactory::reset()
{
    for (auto& [id, prefab] : prefabs)
        prefab.count = 0;

    nextIndex = 1;
}

// Keeps new modules from getting an index already taken by one that came with its own number. With
// nextIndex at 5, an index of 9 raises it to 10, an index of 5 raises it to 6 and an index of 4
// changes nothing. The largest int64 is ignored because adding 1 to it would overflow.
void PrefabFactory::raiseNextIndexAbove (juce::int64 index)
{
    if (index < std::numeric_limits<juce::int64>::max() && nextIndex <= index)
        nextIndex = index + 1;
}

// The result is a handle that shares its pixels with the stored icon, so a caller who wants to
// draw into it must make a copy first.
juce::Image PrefabFactory::getIcon (int id) const
{
    auto icon = icons.find (id);
    return icon != icons.end() ? icon->second : juce::Image();
}
