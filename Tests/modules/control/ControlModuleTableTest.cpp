/*
 * Checks a large set of module classes against one table of expected names, sizes, categories,
 * layers and pins. Each row carries a factory; the parameterised test calls it, gives the new
 * module an index, configures its pins and compares the result with the row. Pin order is part of
 * the expectation, because pins are compared by position and their numbers follow from it. A
 * separate test at the end covers a few help texts and a start value that the table has no column
 * for.
 */
#include "engine/PluginModule.h"
#include "engine/TrackIn.h"
#include "graph/Pin.h"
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

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace
{
    // A pin as written in a module's table: short name, type letter
    // (a audio, e event, v value, c vector, g geometry) and direction (i/o).
    struct PinRow
    {
        const char* name;
        char type;
        // Only 'i' is read as an input; the test takes any other letter as an output.
        char direction;
    };

    // One expected module. The two flags come last and have defaults, so a row for an ordinary
    // class can stop after its pins.
    struct ModuleRow
    {
        // Identifies the row in failure messages and supplies the test name. It must stay unique
        // after everything but letters and digits is removed, because GoogleTest rejects duplicate
        // names within a suite. The label "Label" also selects a special case in the test.
        const char* label;
        // A factory instead of a finished module, so nothing is constructed while the table is
        // built and each test gets a fresh object. The caller owns what it returns.
        std::function<Module* ()> make;
        const char* name;
        int width, height;
        const char* category;
        // Listed in the order in which configurePins creates them, inputs and outputs mixed as
        // they come.
        std::vector<PinRow> pins;
        // True expects the CONTROLS layer, false the MODULES layer.
        bool controlSurface = false;
        // When false, the test leaves out the isPrefab and isContainer checks, as the class does
        // not set those itself.
        bool prefabBuiltByClass = true;  // false: the catalogue assembles it and sets size, name and flags
    };

    // GoogleTest finds this overload through the argument's namespace and uses it to print the
    // parameter. Without it a failing row would be shown as raw bytes.
    void PrintTo (const ModuleRow& row, std::ostream* os)
    {
        *os << row.label;
    }

    // Turns a table letter into the pin type. 'v' has no case of its own and is covered by the
    // default, so a mistyped letter also ends up as VALUE and shows up as a type mismatch for pins
    // of another type.
    Terminal::TType typeOf (char letter)
    {
        switch (letter)
        {
            case 'a': return Terminal::AUDIO;
            case 'e': return Terminal::EVENT;
            case 'c': return Terminal::VECTOR;
            case 'g': return Terminal::GEOMETRY;
            default:  return Terminal::VALUE;
        }
    }

    // Wraps a constructor call in a factory. T has to be named, while the argument types are
    // deduced from the call. The arguments are captured by value because the lambda is stored in a
    // row and runs long after maker has returned; maker<SlewLimiterModule> (44100.0, 512) later
    // runs new SlewLimiterModule (44100.0, 512).
    template <typename T, typename... Args>
    std::function<Module* ()> maker (Args... args)
    {
        return [=] { return new T (args...); };
    }

    std::vector<ModuleRow> moduleTable()
    {
        // Static, so that the address remains valid after this function returns; the rows are used
        // only later, when the tests run.
        static int navigatorStandIn = 0;  // TrackIn only keeps the pointer
        // Gives TrackIn a non-null pointer without building a real navigator. There is no
        // TrackNavigator object behind it, so a test on this row must not call anything that would
        // use it.
        auto* navigator = reinterpret_cast<TrackNavigator*> (&navigatorStandIn);

        // The first twelve rows turn prefabBuiltByClass off, so their 120 by 140 size is what the
        // bare class has before the catalogue adjusts it. TrackIn needs its own lambda to capture
        // the navigator pointer. Names such as "G" or "L" may occur twice in a row when one pin is
        // an input and the other an output; position tells them apart. To cover a new class, add a
        // row with its pins in creation order.
        return {
            { "ValueToEvent", maker<ValueToEvent>(), "", 120, 140, "MIDI", { { "V", 'v', 'i' }, { "E", 'e', 'o' } }, false, false },
            { "Transform", maker<TransformGeometryModule>(), "", 120, 140, "Geometry",
              { { "Geom", 'g', 'i' }, { "T", 'c', 'i' }, { "R", 'c', 'i' }, { "S", 'c', 'i' }, { "Out", 'g', 'o' } }, false, false },
            { "Merge", maker<MergeGeometryModule>(), "", 120, 140, "Geometry", { { "Geom1", 'g', 'i' }, { "Geom2", 'g', 'i' }, { "Out", 'g', 'o' } }, false, false },
            { "Donut", maker<DonutModule>(), "", 120, 140, "Graphics", { { "Geom", 'g', 'o' } }, false, false },
            { "Box", maker<BoxModule>(), "", 120, 140, "Math", { { "Geom", 'g', 'o' } }, false, false },
            { "Magnitude", maker<MagnitudeModule>(), "", 120, 140, "Audio", { { "In", 'a', 'i' }, { "Mag", 'v', 'o' } }, false, false },
            { "GeometryView", maker<GeometryModule>(), "", 120, 140, "Math", { { "T", 'c', 'i' }, { "R", 'c', 'i' }, { "S", 'c', 'i' }, { "Geom", 'g', 'i' } }, false, false },
            { "Vector", maker<VectorModule>(), "", 120, 140, "Math", { { "X", 'v', 'i' }, { "Y", 'v', 'i' }, { "Z", 'v', 'i' }, { "V", 'c', 'o' } }, false, false },
            { "Adder", maker<AdderModule>(), "", 120, 140, "Math", { { "A", 'a', 'i' }, { "B", 'a', 'i' }, { "C", 'a', 'o' } }, false, false },
            { "AddValue", maker<AddValueModule>(), "", 120, 140, "Math", { { "A", 'v', 'i' }, { "B", 'v', 'i' }, { "C", 'v', 'o' } }, false, false },
            { "Multiply", maker<MultiplyModule>(), "", 120, 140, "Math", { { "A", 'v', 'i' }, { "B", 'v', 'i' }, { "C", 'v', 'o' } }, false, false },
            { "PitchToFreq", maker<PitchToFrequencyModule>(), "", 120, 140, "Math", { { "In", 'v', 'i' }, { "Out", 'v', 'o' } }, false, false },

            { "EventDisplay", maker<EventDisplayModule> (44100.0, 512), "", 300, 200, "Display", { { "Events", 'e', 'i' } } },
            { "MidiRecorder", maker<MidiRecorderModule>(), "MIDI Recorder", 120, 140, "MIDI", { { "MIDI IN", 'e', 'i' }, { "MIDI OUT", 'e', 'o' } } },
            { "TrackIn", [navigator] { return new TrackIn (0, navigator, 48000.0, 256); }, "Track In", 120, 140, "Input / Output",
              { { "L", 'a', 'i' }, { "R", 'a', 'i' }, { "L", 'a', 'o' }, { "R", 'a', 'o' }, { "G", 'e', 'i' }, { "G", 'e', 'o' } } },
            { "Compare", maker<CompareModule>(), "Compare", 120, 140, "Math", { { "A", 'v', 'i' }, { "B", 'v', 'i' }, { "C", 'v', 'o' } } },
            { "TextInput", maker<TextInputModule>(), "", 120, 30, "Math", { { "V", 'v', 'o' } } },
            { "TriggerTimer", maker<TriggerTimerModule>(), "", 120, 140, "MIDI", { { "G", 'e', 'i' }, { "G", 'v', 'o' }, { "E", 'e', 'o' } } },
            { "Slider", maker<SliderModule>(), "", 60, 220, "Controls", { { "V", 'v', 'o' }, { "E", 'e', 'o' } }, true },
            { "Label", [] { return new LabelModule ("Label"); }, "Label", 120, 30, "Controls", {}, true },
            { "Inverter", maker<InverterModule>(), "Invert value", 120, 140, "Math", { { "A", 'v', 'i' }, { "1/a", 'v', 'o' } } },
            { "DisplayValue", maker<DisplayValueModule>(), "Display value", 120, 160, "Debug", { { "V", 'v', 'i' }, { "V", 'e', 'i' } } },
            { "MidiGate", maker<MidiGate>(), "", 120, 140, "MIDI", { { "G", 'v', 'o' }, { "E", 'e', 'o' } } },
            { "MidiOut", maker<MidiOut>(), "", 120, 140, "MIDI", { { "G", 'e', 'i' }, { "N", 'e', 'i' }, { "C", 'e', 'i' }, { "P", 'e', 'i' } } },
            { "MidiNote", maker<MidiNote>(), "", 120, 140, "MIDI", { { "P", 'a', 'o' }, { "V", 'v', 'o' } } },
            { "Constant", maker<Constant>(), "", 120, 30, "Math", { { "V", 'v', 'o' } } },
            { "Knob", maker<Knob>(), "", 90, 30, "Controls", { { "V", 'v', 'o' } }, true },
            { "Scope", maker<OscilloscopeModule> (44100.0, 512), "Scope", 320, 200, "Controls",
              { { "In", 'a', 'i' }, { "P", 'v', 'i' }, { "Xs", 'v', 'i' }, { "Ys", 'v', 'i' } }, true },
            { "Plugin", maker<PluginModule> (44100.0, 512), "Plugin", 120, 140, "FX",
              { { "L", 'a', 'i' }, { "R", 'a', 'i' }, { "L", 'a', 'o' }, { "R", 'a', 'o' }, { "G", 'e', 'i' } } },
            { "StepSequencer", maker<StepSequencerModule> (44100.0f, 512), "Step Sequencer", 120, 140, "MIDI", { { "G", 'e', 'i' }, { "G", 'e', 'o' } } },
            { "PitchBend", maker<PitchBendModule>(), "Pitch bend", 120, 140, "MIDI", { { "P", 'v', 'o' }, { "E", 'e', 'o' } } },
            { "Pad", maker<PadModule>(), "", 140, 140, "Controls", { { "G", 'v', 'o' }, { "E", 'e', 'o' } }, true },
            { "MidiClock", maker<MidiClock>(), "Midi Clock", 120, 140, "MIDI", { { "G", 'v', 'o' }, { "E", 'e', 'o' } } },
            { "Image", maker<ImageModule>(), "", 120, 30, "Math", {}, true },
            { "Keyboard", maker<KeyboardModule>(), "", 340, 100, "Controls", { { "G", 'v', 'o' }, { "E", 'e', 'o' } }, true },
            { "Publisher", maker<PublisherModule>(), "", 120, 30, "Math", { { "V", 'v', 'i' } } },
            { "Subscriber", maker<SubscriberModule>(), "", 120, 30, "Math", { { "V", 'v', 'o' } } },
            { "LED", maker<LedModule>(), "LED", 48, 48, "Debug", { { "V", 'v', 'i' } }, true },
            { "And", maker<AndModule>(), "And", 120, 140, "Logic", { { "A", 'v', 'i' }, { "B", 'v', 'i' }, { "Out", 'v', 'o' }, { "Not", 'v', 'o' } } },
            { "Or", maker<OrModule>(), "Or", 120, 140, "Logic", { { "A", 'v', 'i' }, { "B", 'v', 'i' }, { "C", 'v', 'o' } } },
            { "Not", maker<NotModule>(), "Not", 120, 140, "Logic", { { "A", 'v', 'i' }, { "B", 'v', 'o' } } },
            { "RadioGroup", maker<RadioGroupModule> (256), "Radio group", 90, 40, "Controls", { { "Val", 'v', 'o' } }, true },
            { "Attenuverter", maker<AttenuverterModule>(), "Attenuverter", 120, 140, "Math",
              { { "In", 'v', 'i' }, { "S", 'v', 'i' }, { "O", 'v', 'i' }, { "Out", 'v', 'o' } } },
            { "Slew", maker<SlewLimiterModule> (44100.0, 512), "Slew", 120, 140, "Math",
              { { "In", 'v', 'i' }, { "R", 'v', 'i' }, { "F", 'v', 'i' }, { "Out", 'v', 'o' } } },
            { "S&H", maker<SampleAndHoldModule>(), "S&H", 120, 140, "Math", { { "In", 'v', 'i' }, { "T", 'e', 'i' }, { "Out", 'v', 'o' } } },
            { "ClockDiv", maker<ClockDividerModule>(), "Clock Div", 120, 140, "MIDI", { { "Clk", 'e', 'i' }, { "N", 'v', 'i' }, { "Out", 'e', 'o' } } },
            { "Quantizer", maker<QuantizerModule>(), "Quantizer", 120, 140, "Math",
              { { "In", 'v', 'i' }, { "S", 'v', 'i' }, { "R", 'v', 'i' }, { "Out", 'v', 'o' } } },
            { "SeqSwitch", maker<SequentialSwitchModule> (44100.0, 512), "Seq Switch", 120, 140, "Audio",
              { { "In", 'a', 'i' }, { "Clk", 'e', 'i' }, { "Rst", 'e', 'i' }, { "Step", 'v', 'o' },
                { "O1", 'a', 'o' }, { "O2", 'a', 'o' }, { "O3", 'a', 'o' }, { "O4", 'a', 'o' } } },
            { "TriggerScript", maker<TriggerScriptModule>(), "Trigger Script", 120, 80, "MIDI", { { "G", 'e', 'i' } } },
            { "BinaryCounter", maker<BinaryCounterModule>(), "Bin Cnt", 120, 140, "Logic",
              { { "Clk", 'e', 'i' }, { "Rst", 'e', 'i' }, { "Val", 'v', 'o' },
                { "B0", 'v', 'o' }, { "B1", 'v', 'o' }, { "B2", 'v', 'o' }, { "B3", 'v', 'o' } } },
            { "TFlipFlop", maker<TFlipFlopModule>(), "T-FF", 120, 100, "Logic",
              { { "T", 'e', 'i' }, { "Tv", 'v', 'i' }, { "Rst", 'e', 'i' }, { "Rv", 'v', 'i' }, { "Q", 'v', 'o' }, { "/Q", 'v', 'o' } } },
        };
    }

    // Holds no state; it exists to bind the row type to the parameterised test and its
    // instantiation.
    class ControlModuleTable : public ::testing::TestWithParam<ModuleRow> {};
}

// Runs once for each table row. Most checks are EXPECT, so one run reports all differences of a
// class together.
TEST_P (ControlModuleTable, HasItsNameSizeCategoryLayerAndPins)
{
    const auto& row = GetParam();
    // Takes ownership of the factory's raw pointer, so the module is also destroyed when the
    // ASSERT below leaves the test early.
    std::unique_ptr<Module> module (row.make());
    // Must be set before configurePins, which derives the pin numbers from it. With 7 the first
    // pin becomes 701; setting it afterwards would leave the pins with numbers based on the old
    // index.
    module->index = 7;
    module->configurePins();

    // The qualified call reads the component's own name, whatever getName a module class declares
    // itself.
    EXPECT_EQ (module->juce::Component::getName(), juce::String (row.name));
    EXPECT_EQ (module->getWidth(), row.width);
    EXPECT_EQ (module->getHeight(), row.height);
    EXPECT_EQ (module->getCategory(), juce::String (row.category));
    EXPECT_EQ (module->getLayer(), row.controlSurface ? Module::CONTROLS : Module::MODULES);

    if (row.prefabBuiltByClass)
    {
        EXPECT_TRUE (module->isPrefab);
        // A label stays editable as a container; every other class is a plain prefab.
        EXPECT_EQ (module->isContainer, juce::String (row.label) == "Label");
    }

    // Stops here on a different pin count, because the loop below indexes module->pins by the
    // row's length and could run past its end.
    ASSERT_EQ (module->pins.size(), row.pins.size());

    for (size_t i = 0; i < row.pins.size(); ++i)
    {
        const auto* pin = module->pins[i];
        // Adds the pin's position to each failure message in this pass, as the checks alone would
        // not tell which pin was wrong.
        SCOPED_TRACE ("pin " + std::to_string (i));
        EXPECT_EQ (pin->name, juce::String (row.pins[i].name));
        EXPECT_EQ (pin->getType(), typeOf (row.pins[i].type));
        EXPECT_EQ (pin->direction, row.pins[i].direction == 'i' ? Terminal::IN : Terminal::OUT);
        // Module index times 100 plus the position counted from 1, with inputs and outputs sharing
        // one sequence. For i = 0 this is 700 + 0 + 1 = 701, and the sixth pin of TrackIn is 706.
        EXPECT_EQ (pin->index, 700 + static_cast<juce::int64> (i) + 1);
    }
}

// Evaluates the table once when the tests are registered and makes one test from each row.
INSTANTIATE_TEST_SUITE_P (EveryClass, ControlModuleTable, ::testing::ValuesIn (moduleTable()),
                          [] (const ::testing::TestParamInfo<ModuleRow>& testInfo)
                          {
                              std::string name;
                              // GoogleTest allows no punctuation or spaces in a parameter name, so
                              // such characters are dropped: "S&H" becomes "SH". The cast is
                              // needed because isalnum is undefined for negative values, which a
                              // plain char can hold.
                              for (const char* c = testInfo.param.label; *c != 0; ++c)
                                  if (std::isalnum (static_cast<unsigned char> (*c)))
                                      name += *c;
                              return name;
                          });

// Descriptions are compared word for word, including the German one, so rewording or translating a
// help text has to be matched here.
TEST (ControlModulePins, HelpTextsAreTheModulesOwn)
{
    BinaryCounterModule counter;
    counter.configurePins();
    // Pins 0 to 2 are Clk, Rst and Val, so pin 6 is B3, the bit worth 2 to the power of 3, that is
    // 8.
    EXPECT_EQ (counter.pins[6]->getDescription(), "Bit 3 (Wertigkeit 8)");

    KeyboardModule keyboard;
    keyboard.configurePins();
    EXPECT_EQ (keyboard.pins[0]->getDescription(), "Gate value out. Contains velocity and note value as well.");

    PitchBendModule bend;
    bend.configurePins();
    // The output already holds 1 once the pins are configured, before any event has reached the
    // module.
    EXPECT_FLOAT_EQ (bend.pins[0]->value.load(), 1.0f);
}
