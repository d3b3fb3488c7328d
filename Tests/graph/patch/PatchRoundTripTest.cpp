/*
 * Builds patches from catalogue modules, saves them to a value tree, loads that into a second root
 * and compares the two. The first test compares the whole XML text and the order of elements and
 * attributes. The others set values, grow pin counts or cable the last pins, and read the same
 * state back from the loaded modules. Some start from hand-written XML without the newer
 * attributes to pin down the defaults. Settings that travel through value listeners need the
 * message loop to run before they can be saved or checked.
 */
#include "PatchTestSupport.h"

#include "engine/AudioOut.h"
#include "engine/MixerModule.h"
#include "modules/control/BinaryCounterModule.h"
#include "modules/control/Knob.h"
#include "modules/control/MidiOut.h"
#include "modules/control/PadModule.h"
#include "modules/control/RadioGroupModule.h"
#include "modules/control/SequentialSwitchModule.h"
#include "modules/control/SubscriberModule.h"
#include "engine/TerminalModule.h"
#include "modules/sound/FeedbackModule.h"
#include "modules/sound/StereoSVFilterModule.h"
#include "modules/sound/SuperSawModule.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
    // Builds a module, places it and hands the pointer to the level. Ids that the catalogue can't
    // build give null and leave the level alone, so callers have to check.
    Module* addPrefab (std::vector<Module*>& level, int id, int x, int y)
    {
        auto* module = PrefabFactory::getInstance()->getPrefab (id, 44100.0f, 512);

        if (module != nullptr)
        {
            module->setTopLeftPosition (x, y);
            // Half the position, so that the two pairs of coordinates differ in the file and a
            // mix-up would show. Id 71 placed at x = 710 gets 355 here.
            module->uiPosition = { x / 2, y / 2 };
            level.push_back (module);
        }

        return module;
    }

    /** A container with one interface pin and its terminal per pin type. */
    Module* addSubPatch (std::vector<Module*>& level, Terminal::TDirection side, juce::int64 index)
    {
        auto* container = new Module ("Sub " + juce::String (index));
        // A container made with new gets no number from the catalogue, so the caller supplies one.
        container->index = index;
        level.push_back (container);

        for (int type : { 0, 1, 2, 4, 5 })
        {
            auto* pin = addPinTo (*container, side, (Terminal::TType) type);
            // Prefab 83 is the inward terminal and 84 the outward one, so the id follows the side
            // of the interface pin.
            auto* terminal = dynamic_cast<TerminalModule*> (
                PrefabFactory::getInstance()->getPrefab (side == Terminal::IN ? 83 : 84, 44100.0f, 512));
            // Replaces the number from the catalogue, so that the pin and its terminal carry the
            // same index. Index and type are set before connectTerminals() runs on the finished
            // container.
            terminal->index = pin->index;
            terminal->setName ("port " + juce::String (type));
            terminal->setType ((Terminal::TType) type);
            container->modules->push_back (terminal);
        }

        ModuleUtils::connectTerminals (container);
        return container;
    }

    // Joins the first output of the given type on one module to the first such input on the other.
    // A missing pin fails the test and leaves this helper before a null pin can reach
    // addConnection().
    void cable (std::vector<Connection*>& cables, Module& a, Module& b, int type)
    {
        auto* out = firstPin (a, Terminal::OUT, type);
        auto* in = firstPin (b, Terminal::IN, type);
        ASSERT_NE (out, nullptr);
        ASSERT_NE (in, nullptr);
        ModuleUtils::addConnection (&a, out, &b, in, &cables);
    }

    juce::String textOf (const juce::ValueTree& tree)
    {
        return tree.toXmlString();
    }
}

TEST (PatchRoundTrip, EveryPrefabEveryPinTypeAndANestedSubPatchSaveIdentically)
{
    CapturedLog log;
    freshCatalogue();
    PatchRoot patch;

    int built = 0;

    // Walks all 82 catalogue ids. Some build nothing here, such as 48, which needs an arrangement,
    // so successes are counted instead of expected for each id.
    for (int id = 36; id <= 117; ++id)
        if (addPrefab (patch.modules(), id, 10 * id, 3 * id) != nullptr)
            ++built;

    // A low floor that keeps the comparison below from passing on an almost empty patch.
    EXPECT_GE (built, 20);

    // A second sine and filter with known pointers, so that the first cable in the list has known
    // ends.
    auto* sine = addPrefab (patch.modules(), 71, 5, 5);
    auto* filter = addPrefab (patch.modules(), 68, 200, 5);
    cable (patch.cables(), *sine, *filter, Terminal::AUDIO);

    // Interface pins of every type between two sub-patches, the first nested
    // one level deeper inside a third.
    auto* sender = addSubPatch (patch.modules(), Terminal::OUT, 9000);
    auto* receiver = addSubPatch (patch.modules(), Terminal::IN, 9001);
    addSubPatch (*receiver->modules, Terminal::IN, 9002);

    // One cable for each of the five interface pin types. Together with the one from sine to
    // filter this makes 6.
    for (int type : { 0, 1, 2, 4, 5 })
        cable (patch.cables(), *sender, *receiver, type);

    receiver->setSize (300, 200);
    // These fields are not read back one by one. They are covered by the text comparison, which
    // fails if a value that was written is not restored.
    receiver->surfaceX = 12; receiver->surfaceY = 0;
    receiver->surfaceWidth = 80; receiver->surfaceHeight = 60;

    const auto first = patch.save();

    PatchRoot reloaded;
    reloaded.load (first);
    const auto second = reloaded.save();

    // Equal texts show that loading restores what saving wrote. A setting that save() leaves out
    // would be missing from both texts and go unnoticed, so such settings need a check by value,
    // as in the tests below.
    EXPECT_EQ (textOf (first), textOf (second));
    EXPECT_EQ (reloaded.cables().size(), patch.cables().size());

    // Element names and the writer's attribute order.
    auto modulesElement = first.getChild (0);
    EXPECT_EQ (modulesElement.getType().toString(), "Modules");
    EXPECT_EQ (first.getChild (1).getType().toString(), "Connections");

    // The first saved module stands for the rest: its attribute and child order is what the checks
    // below look at.
    auto element = modulesElement.getChild (0);
    juce::StringArray names;

    for (int i = 0; i < element.getNumProperties(); ++i)
        names.add (element.getPropertyName (i).toString());

    // The eleven common attributes must come first and in this order. Whatever a module adds of
    // its own follows from position 11 on, and it is joined to the expected text as found, so its
    // names don't matter here.
    EXPECT_EQ (names.joinIntoString (","),
               juce::String ("name,index,x,y,ui_x,ui_y,isPrefab,prefabId,displayAtRootLevel,isInstrument,zIndex")
                   + (names.size() > 11 ? "," + names.joinIntoString (",", 11) : juce::String()));

    juce::StringArray childNames;
    for (const auto& child : element)
        childNames.add (child.getType().toString());
    // The three child elements are written even for a module with no inner modules or cables.
    EXPECT_EQ (childNames.joinIntoString (","), "Pins,Modules,Connections");

    auto connection = first.getChild (1).getChild (0);
    EXPECT_EQ (connection.getType().toString(), "Connection");
    // The four names are joined without a separator: source, target, a, b.
    EXPECT_EQ (connection.getPropertyName (0).toString() + connection.getPropertyName (1).toString()
                   + connection.getPropertyName (2).toString() + connection.getPropertyName (3).toString(),
               "sourcetargetab");

    auto pinElement = element.getChildWithName ("Pins").getChild (0);
    EXPECT_EQ (pinElement.getPropertyName (0).toString() + "," + pinElement.getPropertyName (1).toString() + ","
                   + pinElement.getPropertyName (2).toString() + "," + pinElement.getPropertyName (3).toString() + ","
                   + pinElement.getPropertyName (4).toString() + "," + pinElement.getPropertyName (5).toString(),
               "type,name,direction,index,x,y");
}

TEST (PatchRoundTrip, KeepsSettingsThatOlderFilesLost)
{
    freshCatalogue();
    PatchRoot patch;

    // The order of these four calls fixes the positions 0 to 3 by which the loaded modules are
    // looked up below.
    auto* superSaw = dynamic_cast<SuperSawModule*> (addPrefab (patch.modules(), 110, 0, 0));
    auto* stereo = dynamic_cast<StereoSVFilterModule*> (addPrefab (patch.modules(), 112, 0, 0));
    auto* feedback = dynamic_cast<FeedbackModule*> (addPrefab (patch.modules(), 37, 0, 0));
    auto* output = dynamic_cast<AudioOut*> (addPrefab (patch.modules(), 66, 0, 0));
    ASSERT_TRUE (superSaw && stereo && feedback && output);

    // The values differ from the defaults that the next test expects: mono off, slope off, damping
    // 1. A setting lost on the way would therefore show.
    superSaw->setMono (true);
    stereo->slopeValue->setValue (true);
    stereo->spreadValue->setValue (0.25);
    feedback->initialValueProperty->setValue ("0.5");
    feedback->dampingProperty->setValue ("0.75");
    output->setVolume (0.4f);
    output->channelName = "Main";
    // Value listeners are called from the message loop, not from setValue(). Without this, the
    // save could run before the modules had taken the new values.
    runMessages();

    PatchRoot reloaded;
    reloaded.load (patch.save());
    // Needed again after loading, since the restored values reach the new modules through the same
    // queue.
    runMessages();

    ASSERT_EQ (reloaded.modules().size(), 4u);
    EXPECT_TRUE (dynamic_cast<SuperSawModule*> (reloaded.modules()[0])->isMono());
    auto* stereoBack = dynamic_cast<StereoSVFilterModule*> (reloaded.modules()[1]);
    EXPECT_TRUE ((bool) stereoBack->slopeValue->getValue());
    EXPECT_DOUBLE_EQ ((double) stereoBack->spreadValue->getValue(), 0.25);
    auto* feedbackBack = dynamic_cast<FeedbackModule*> (reloaded.modules()[2]);
    EXPECT_FLOAT_EQ (feedbackBack->getInitialValue(), 0.5f);
    EXPECT_FLOAT_EQ (feedbackBack->getDamping(), 0.75f);
    auto* outputBack = dynamic_cast<AudioOut*> (reloaded.modules()[3]);
    EXPECT_FLOAT_EQ (outputBack->getVolume(), 0.4f);
    EXPECT_EQ (outputBack->channelName, "Main");
}

TEST (PatchRoundTrip, OlderFilesWithoutTheNewSettingsLoadDefaults)
{
    freshCatalogue();
    PatchRoot patch;
    // Each module has the common attributes and empty children but no settings of its own, so what
    // is read below can only be a default.
    auto tree = juce::ValueTree::fromXml (R"(<Synth><Modules>
        <Module name="SuperSaw" index="1" isPrefab="1" prefabId="110"><Pins/><Modules/><Connections/></Module>
        <Module name="Stereo SVF" index="2" isPrefab="1" prefabId="112"><Pins/><Modules/><Connections/></Module>
        <Module name="Feedback" index="3" isPrefab="1" prefabId="37"><Pins/><Modules/><Connections/></Module>
        <Module name="Audio out" index="4" isPrefab="1" prefabId="66"><Pins/><Modules/><Connections/></Module>
        </Modules><Connections/></Synth>)");

    patch.load (tree);
    runMessages();

    ASSERT_EQ (patch.modules().size(), 4u);
    EXPECT_FALSE (dynamic_cast<SuperSawModule*> (patch.modules()[0])->isMono());
    EXPECT_FALSE ((bool) dynamic_cast<StereoSVFilterModule*> (patch.modules()[1])->slopeValue->getValue());
    // Full damping is the default, where the test above stored 0.75.
    EXPECT_FLOAT_EQ (dynamic_cast<FeedbackModule*> (patch.modules()[2])->getDamping(), 1.0f);
    // An output stored without "volume" plays at the default volume, not silently.
    EXPECT_FLOAT_EQ (dynamic_cast<AudioOut*> (patch.modules()[3])->getVolume(), VolumeAdjustable::defaultVolume);
}

TEST (PatchRoundTrip, CablesToMixerChannelsBeyondTheThirdSurvive)
{
    freshCatalogue();
    PatchRoot patch;

    auto* sine = addPrefab (patch.modules(), 71, 0, 0);
    auto* mixer = dynamic_cast<MixerModule*> (addPrefab (patch.modules(), 82, 200, 0));
    ASSERT_NE (mixer, nullptr);
    // Grows the mixer before its pins are searched, so that the search also sees the inputs of the
    // added channels.
    mixer->setChannelCount (12);

    Pin* lastInput = nullptr;
    // Each match replaces the one before, so the last audio input in pin order is left at the end.
    for (auto* pin : mixer->pins)
        if (pin->direction == Terminal::IN && pin->getType() == Terminal::AUDIO)
            lastInput = pin;

    ASSERT_NE (lastInput, nullptr);
    ModuleUtils::addConnection (sine, firstPin (*sine, Terminal::OUT, Terminal::AUDIO), mixer, lastInput, &patch.cables());

    PatchRoot reloaded;
    reloaded.load (patch.save());

    ASSERT_EQ (reloaded.modules().size(), 2u);
    // The channel count has to be restored before the cables are. Otherwise the pin the cable ends
    // on would not exist yet, and the cable would be dropped.
    EXPECT_EQ (dynamic_cast<MixerModule*> (reloaded.modules()[1])->getChannelCount(), 12);
    ASSERT_EQ (reloaded.cables().size(), 1u);
    // The loaded mixer has pin objects of its own, so the pins are compared by index, not by
    // pointer.
    EXPECT_EQ (reloaded.cables()[0]->targetPin->index, lastInput->index);
}

TEST (PatchRoundTrip, CablesOnTheTopPinsOfGrownCountersAndSwitchesSurvive)
{
    freshCatalogue();
    PatchRoot patch;

    auto* counter = dynamic_cast<BinaryCounterModule*> (addPrefab (patch.modules(), 116, 0, 0));
    auto* seqSwitch = dynamic_cast<SequentialSwitchModule*> (addPrefab (patch.modules(), 111, 0, 200));
    auto* sum = addPrefab (patch.modules(), 59, 200, 0);
    auto* adder = addPrefab (patch.modules(), 60, 200, 200);
    ASSERT_NE (counter, nullptr);
    ASSERT_NE (seqSwitch, nullptr);

    counter->setNumBits (9);
    seqSwitch->setNumOutputs (11);
    // Taken after growing, because the pins wanted here are the ones the larger sizes end with.
    auto* topBit = counter->pins.back();
    auto* topOutput = seqSwitch->pins.back();
    // Bits are numbered from 0 and outputs from 1, so 9 bits end with B8 while 11 outputs end with
    // O11.
    ASSERT_EQ (topBit->name, "B8");
    ASSERT_EQ (topOutput->name, "O11");

    ModuleUtils::addConnection (counter, topBit, sum, firstPin (*sum, Terminal::IN, Terminal::VALUE), &patch.cables());
    ModuleUtils::addConnection (seqSwitch, topOutput, adder, firstPin (*adder, Terminal::IN, Terminal::AUDIO), &patch.cables());

    PatchRoot reloaded;
    reloaded.load (patch.save());
    runMessages();

    ASSERT_EQ (reloaded.modules().size(), 4u);
    // As with the mixer, the size must be back before the cables, since B8 and O11 don't exist at
    // the default sizes of 4.
    EXPECT_EQ (dynamic_cast<BinaryCounterModule*> (reloaded.modules()[0])->getNumBits(), 9);
    EXPECT_EQ (dynamic_cast<SequentialSwitchModule*> (reloaded.modules()[1])->getNumOutputs(), 11);
    ASSERT_EQ (reloaded.cables().size(), 2u);
    EXPECT_EQ (reloaded.cables()[0]->sourcePin->name, "B8");
    EXPECT_EQ (reloaded.cables()[1]->sourcePin->name, "O11");
}

TEST (PatchRoundTrip, OlderCountersAndSwitchesLoadWithTheirDefaultSizes)
{
    freshCatalogue();
    PatchRoot patch;
    patch.load (juce::ValueTree::fromXml (R"(<Synth><Modules>
        <Module name="Bin Cnt" index="1" isPrefab="1" prefabId="116"><Pins/><Modules/><Connections/></Module>
        <Module name="Seq Switch" index="2" isPrefab="1" prefabId="111"><Pins/><Modules/><Connections/></Module>
        </Modules><Connections/></Synth>)"));
    runMessages();

    ASSERT_EQ (patch.modules().size(), 2u);
    // The pin lists in the file are empty, yet the pins are there, so they come from the module
    // and its default size. The counter has 4 bits and 3 other pins, giving 7, and the switch has
    // 4 outputs and 4 other pins, giving 8.
    EXPECT_EQ (dynamic_cast<BinaryCounterModule*> (patch.modules()[0])->getNumBits(), 4);
    EXPECT_EQ (patch.modules()[0]->pins.size(), 7u);
    EXPECT_EQ (dynamic_cast<SequentialSwitchModule*> (patch.modules()[1])->getNumOutputs(), 4);
    EXPECT_EQ (patch.modules()[1]->pins.size(), 8u);
}

TEST (PatchRoundTrip, ControlSettingsComeBack)
{
    freshCatalogue();
    PatchRoot patch;

    auto* knob = dynamic_cast<Knob*> (addPrefab (patch.modules(), 69, 0, 0));
    auto* pad = dynamic_cast<PadModule*> (addPrefab (patch.modules(), 88, 0, 0));
    auto* radio = dynamic_cast<RadioGroupModule*> (addPrefab (patch.modules(), 102, 0, 0));
    auto* subscriber = dynamic_cast<SubscriberModule*> (addPrefab (patch.modules(), 93, 0, 0));
    ASSERT_TRUE (knob && pad && radio && subscriber);

    knob->setName ("Cutoff");
    // The range is set before the value, and 3.5 lies inside -2 to 10.
    knob->setMaximum (10.0f);
    knob->setMinimum (-2.0f);
    knob->setValue (3.5f);
    pad->setChannel (5);
    pad->setNote (40);
    pad->setHold (true);
    // Four labels for four buttons, which is the count checked after loading.
    radio->setLabelsCsv ("a, b, c, d");
    radio->setSelection (3);
    subscriber->setTopic ("level");

    const auto first = patch.save();
    PatchRoot reloaded;
    reloaded.load (first);

    // The text comparison covers all four modules at once. The checks after it read single values,
    // which also catches a setting that neither save wrote.
    EXPECT_EQ (first.toXmlString(), reloaded.save().toXmlString());
    auto* knobBack = dynamic_cast<Knob*> (reloaded.modules()[0]);
    EXPECT_EQ (knobBack->getName(), "Cutoff");
    EXPECT_FLOAT_EQ (knobBack->value.load(), 3.5f);
    EXPECT_EQ (dynamic_cast<PadModule*> (reloaded.modules()[1])->getNote(), 40);
    auto* radioBack = dynamic_cast<RadioGroupModule*> (reloaded.modules()[2]);
    EXPECT_EQ (radioBack->getNumButtons(), 4);
    EXPECT_EQ (radioBack->getSelection(), 3);
    EXPECT_EQ (dynamic_cast<SubscriberModule*> (reloaded.modules()[3])->topicValue.getValue().toString(), "level");
}

TEST (PatchRoundTrip, MidiOutputKeepsItsChannelAndNamesItsDevice)
{
    freshCatalogue();
    PatchRoot patch;

    auto* midiOut = dynamic_cast<MidiOut*> (addPrefab (patch.modules(), 62, 0, 0));
    ASSERT_NE (midiOut, nullptr);
    midiOut->setMidiChannel (9);

    const auto first = patch.save();
    // Searches depth first for the element with prefab id 62 and gives an invalid tree if there is
    // none. Elements without the property read as 0 and so never match. The std::function type
    // lets the lambda call itself, which an auto variable would not allow.
    const std::function<juce::ValueTree (juce::ValueTree)> findMidiOut = [&findMidiOut] (juce::ValueTree tree)
    {
        if ((int) tree.getProperty ("prefabId", 0) == 62)
            return tree;
        for (auto child : tree)
            if (auto found = findMidiOut (child); found.isValid())
                return found;
        return juce::ValueTree();
    };

    const auto element = findMidiOut (first);
    // Fails for an invalid tree as well, so a search that found nothing stops here too.
    ASSERT_TRUE (element.hasProperty ("midiOutputDevice")) << first.toXmlString();
    EXPECT_EQ (element.getProperty ("midiOutputDevice").toString(), "");   // no device selected
    // The channel is stored as the user counts it, from 1 to 16, without an offset.
    EXPECT_EQ ((int) element.getProperty ("channel"), 9);

    PatchRoot reloaded;
    reloaded.load (first);
    auto* back = dynamic_cast<MidiOut*> (reloaded.modules()[0]);
    ASSERT_NE (back, nullptr);
    EXPECT_EQ (back->getMidiChannel(), 9);
    EXPECT_EQ (back->getSelectedMidiOutput(), 0);

    // A device that is not present now, or a channel outside 1..16, leaves the defaults.
    auto edited = first.createCopy();
    // A ValueTree refers to shared data, so changing stored changes edited. The deep copy above
    // keeps first as it was.
    auto stored = findMidiOut (edited);
    ASSERT_TRUE (stored.isValid());
    stored.setProperty ("midiOutputDevice", "No Such Device", nullptr);
    stored.setProperty ("channel", 40, nullptr);
    PatchRoot damaged;
    damaged.load (edited);
    auto* kept = dynamic_cast<MidiOut*> (damaged.modules()[0]);
    ASSERT_NE (kept, nullptr);
    EXPECT_EQ (kept->getSelectedMidiOutput(), 0);
    // Channel 40 is rejected, not clamped: clamping would give 16, but the default 1 remains.
    EXPECT_EQ (kept->getMidiChannel(), 1);
}
