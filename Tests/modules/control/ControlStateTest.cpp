/*
 * Checks how control modules store what their setters receive and pass it on to output pins,
 * property values and the widgets shown to the user. Most tests set something and read it back
 * from each of these places, since they are separate copies that must agree. Modules whose output
 * is inspected need configurePins first, as their pins do not exist before. The remaining tests
 * cover built-in meshes, image loading, the sequence grid's limits and the event history.
 */
#include "graph/Event.h"
#include "graph/Pin.h"
#include "modules/control/BoxModule.h"
#include "modules/control/CompareModule.h"
#include "modules/control/Constant.h"
#include "modules/control/DonutModule.h"
#include "modules/control/EventDisplayModule.h"
#include "modules/control/ImageModule.h"
#include "modules/control/Knob.h"
#include "modules/control/MidiGate.h"
#include "modules/control/StepSequencerModule.h"
#include "modules/control/TriggerScriptModule.h"
#include "ui/patch/SequenceEditor.h"
#include "Support/MessageLoop.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    // The member is constructed before the constructor body runs, so configurePins works on a
    // complete module and pins[0] can be used straight away.
    template <typename T>
    struct Configured
    {
        Configured() { module.configurePins(); }
        T module;
    };
}

TEST (Knob, SetValueStoresAndOutputsTheValueWhenNotAController)
{
    Configured<Knob> knob;
    knob.module.setMaximum (10.0f);
    knob.module.setMinimum (-10.0f);
    // Lies well above the maximum of 10 on purpose: with the controller switch off, the value is
    // neither clamped nor scaled.
    knob.module.setValue (63.5f);

    EXPECT_FLOAT_EQ (knob.module.value.load(), 63.5f);
    EXPECT_FLOAT_EQ (knob.module.pins[0]->value.load(), 63.5f);
}

TEST (Knob, SetValueMapsAControllerValueOntoItsRange)
{
    struct Case { float minimum, maximum, in, expected; };

    // Controller input runs from 0 to 127 and is scaled to minimum + in / 127 * (maximum -
    // minimum). The last case gives 100 + 63.5 / 127 * 100 = 150, and the first shows that a range
    // of 0 to 127 leaves the value alone.
    for (const auto& c : { Case { 0.0f, 127.0f, 64.0f, 64.0f },
                           Case { -1.0f, 1.0f, 0.0f, -1.0f },
                           Case { -1.0f, 1.0f, 127.0f, 1.0f },
                           Case { 100.0f, 200.0f, 63.5f, 150.0f } })
    {
        Configured<Knob> knob;
        knob.module.setMaximum (c.maximum);
        knob.module.setMinimum (c.minimum);
        // Has to be on before setValue, which decides at that moment whether to scale.
        knob.module.setController (true);
        knob.module.setValue (c.in);

        EXPECT_NEAR (knob.module.value.load(), c.expected, 1.0e-4f);
        EXPECT_NEAR (knob.module.pins[0]->value.load(), c.expected, 1.0e-4f);
    }
}

TEST (Knob, BoundsAndStepReachPropertiesAndDialAndTheDialFollowsTheValueLater)
{
    Configured<Knob> knob;
    knob.module.setMaximum (2.0f);
    knob.module.setMinimum (-2.0f);
    knob.module.setStepSize (0.5f);

    EXPECT_DOUBLE_EQ (static_cast<double> (knob.module.maximumValue.getValue()), 2.0);
    EXPECT_DOUBLE_EQ (static_cast<double> (knob.module.minimumValue.getValue()), -2.0);
    EXPECT_DOUBLE_EQ (static_cast<double> (knob.module.stepSizeValue.getValue()), 0.5);
    EXPECT_DOUBLE_EQ (knob.module.dial.getMinimum(), -2.0);
    EXPECT_DOUBLE_EQ (knob.module.dial.getMaximum(), 2.0);
    EXPECT_DOUBLE_EQ (knob.module.dial.getInterval(), 0.5);

    knob.module.setValue (1.5f);
    // The dial does not change inside setValue; it is updated once the message loop runs, so
    // reading it without this wait could show the old position.
    wirebank::test::runMessageLoopFor (20);
    EXPECT_DOUBLE_EQ (knob.module.dial.getValue(), 1.5);
}

TEST (Knob, ControllerSettingsStartOffAtOneAndKeepTheirPropertyValues)
{
    Knob knob;
    EXPECT_FALSE (knob.isController.load());
    EXPECT_EQ (knob.controllerNumber, 1);

    knob.setController (true);
    knob.setControllerNumber (74);
    EXPECT_TRUE (static_cast<bool> (knob.isControllerValue.getValue()));
    EXPECT_EQ (static_cast<int> (knob.controllerNumberValue.getValue()), 74);
}

TEST (Constant, SetValueReachesOutputPropertyAndCaption)
{
    Configured<Constant> constant;
    constant.module.setValue (1.5f);

    EXPECT_FLOAT_EQ (constant.module.pins[0]->value.load(), 1.5f);
    EXPECT_DOUBLE_EQ (static_cast<double> (constant.module.valueValue.getValue()), 1.5);
    // With no name set, the caption still has the separator in front of the number.
    EXPECT_EQ (constant.module.nameLabel->getText(), " = 1.5");

    // Renaming has to rebuild the caption with the value kept, not just replace the text.
    constant.module.setName ("Gain");
    EXPECT_EQ (constant.module.nameLabel->getText(), "Gain = 1.5");
    EXPECT_EQ (constant.module.getName(), "Gain");
}

TEST (Constant, ValueFollowsTheOutputsTerminalLink)
{
    Configured<Constant> constant;
    Pin containerPin (Terminal::VALUE);
    // Links the output by hand to a pin outside the module, so the test needs no container or
    // terminal.
    constant.module.pins[0]->terminalLink = &containerPin;

    constant.module.setValue (-3.0f);
    EXPECT_FLOAT_EQ (containerPin.value.load(), -3.0f);
}

TEST (CompareModule, ModeIsStoredAndSelectedInItsBox)
{
    CompareModule compare;
    EXPECT_EQ (compare.mode.load(), 1);
    EXPECT_EQ (compare.modeBox.getNumItems(), 3);
    // Items are looked up by position from 0, whereas modes count from 1, so the third entry
    // belongs to mode 3.
    EXPECT_EQ (compare.modeBox.getItemText (2), "A < B ");

    compare.setMode (3);
    EXPECT_EQ (compare.mode.load(), 3);
    EXPECT_EQ (compare.modeBox.getSelectedId(), 3);
}

TEST (MidiGate, ChannelBelowOneBecomesOne)
{
    MidiGate gate;
    gate.setChannel (0);
    EXPECT_EQ (gate.getChannel(), 1);
    gate.setChannel (5);
    EXPECT_EQ (gate.getChannel(), 5);
    EXPECT_EQ (static_cast<int> (gate.channelValue.getValue()), 5);
}

TEST (TriggerScriptModule, MacroPathIsStoredWithItsPropertyValue)
{
    TriggerScriptModule trigger;
    EXPECT_TRUE (trigger.getMacroPath().isEmpty());

    trigger.setMacroPath ("/home/user/.Wirebank/macros/a.js");
    EXPECT_EQ (trigger.getMacroPath(), "/home/user/.Wirebank/macros/a.js");
    EXPECT_EQ (trigger.macroValue.toString(), "/home/user/.Wirebank/macros/a.js");
}

TEST (ImageModule, LoadsAPngAndKeepsThePathOfAnUnreadableFile)
{
    juce::TemporaryFile png (".png");
    {
        juce::Image picture (juce::Image::ARGB, 7, 5, true);
        // The inner block closes the stream before the file is read back, so the complete PNG is
        // on disk by then.
        juce::FileOutputStream stream (png.getFile());
        ASSERT_TRUE (stream.openedOk());
        juce::PNGImageFormat format;
        ASSERT_TRUE (format.writeImageToStream (picture, stream));
    }

    ImageModule image;
    image.setImage (png.getFile().getFullPathName());
    EXPECT_EQ (image.getSourceImage().getWidth(), 7);
    EXPECT_EQ (image.getSourceImage().getHeight(), 5);
    EXPECT_EQ (image.getImagePath(), png.getFile().getFullPathName());

    // Has the right extension but no image data, so loading fails on the content. The earlier 7 by
    // 5 picture must be gone afterwards, while the new path is still kept.
    juce::TemporaryFile text (".png");
    ASSERT_TRUE (text.getFile().replaceWithText ("not a picture"));
    image.setImage (text.getFile().getFullPathName());
    EXPECT_FALSE (image.getSourceImage().isValid());
    EXPECT_EQ (image.pathValue.toString(), text.getFile().getFullPathName());
}

TEST (GeometrySources, DonutAndBoxBuildTheirMeshesAtConstruction)
{
    DonutModule donut;
    const auto& torus = *donut.mesh;
    // 33 rings of 17 vertices make 561, as both directions repeat their first position at the end.
    // The 32 by 16 quads between them need two triangles each: 32 * 16 * 6 = 3072 indices.
    EXPECT_EQ (torus.vertexCount, 561);
    EXPECT_EQ (torus.indexCount, 3072);
    ASSERT_EQ (torus.vertices.size(), 561u * 6u);

    // A vertex takes six floats, position first and then colour, so component 3 is the first
    // colour channel.
    const auto vertex = [&torus] (int n, int component) { return torus.vertices[(size_t) (n * 6 + component)]; };

    // Vertex 0: ring 0, tube step 0 at (1.4, 0, 0), colour (0.5, 0.5, 0.5).
    EXPECT_NEAR (vertex (0, 0), 1.4f, 1.0e-5f);
    EXPECT_NEAR (vertex (0, 1), 0.0f, 1.0e-5f);
    EXPECT_NEAR (vertex (0, 2), 0.0f, 1.0e-5f);
    for (int c = 3; c < 6; ++c)
        EXPECT_NEAR (vertex (0, c), 0.5f, 1.0e-6f);

    // Seam duplicates: the last tube step and the last ring lie on the first.
    for (int c = 0; c < 3; ++c)
    {
        // Vertex 16 ends ring 0 and vertex 544 = 32 * 17 starts the last ring.
        EXPECT_NEAR (vertex (16, c), vertex (0, c), 1.0e-5f);
        EXPECT_NEAR (vertex (544, c), vertex (0, c), 1.0e-5f);
    }
    // The duplicates differ in colour: one channel rises from 0.5 to 1 around the tube and another
    // around the rings. Merging them with vertex 0 would lose that.
    EXPECT_FLOAT_EQ (vertex (16, 4), 1.0f);
    EXPECT_FLOAT_EQ (vertex (544, 3), 1.0f);

    EXPECT_EQ (torus.indices[0], 0u);
    // The next ring starts 17 vertices on, so the first triangle joins vertex 0, its neighbour on
    // ring 1 and the next tube step.
    EXPECT_EQ (torus.indices[1], 17u);
    EXPECT_EQ (torus.indices[2], 1u);
    // Works out as 543, the last vertex of ring 31, which closes the final quad.
    EXPECT_EQ (torus.indices.back(), (std::uint32_t) (32 * 17 - 17 + 15 + 1));

    BoxModule box;
    EXPECT_EQ (box.mesh->vertexCount, 8);
    EXPECT_EQ (box.mesh->indexCount, 36);
    const std::vector<float> corner7 { -0.5f, 0.5f, -0.5f, 0.5f, 0.5f, 0.5f };
    // Corner 7 starts at float 7 * 6 = 42 and is the last one.
    EXPECT_EQ (std::vector<float> (box.mesh->vertices.begin() + 42, box.mesh->vertices.end()), corner7);
    const std::vector<std::uint32_t> firstAndLast { 0, 1, 2, 1, 0, 4 };
    EXPECT_EQ ((std::vector<std::uint32_t> { box.mesh->indices[0], box.mesh->indices[1], box.mesh->indices[2],
                                             box.mesh->indices[33], box.mesh->indices[34], box.mesh->indices[35] }), firstAndLast);

    // Every mesh is new: two sources never share an identity.
    DonutModule second;
    EXPECT_NE (second.mesh->identity, donut.mesh->identity);
}

TEST (SequenceEditor, GridSizeSetFromOutsideStaysInsideTheGrid)
{
    EXPECT_EQ (SequenceEditor::grid.size(), 32u);
    EXPECT_EQ (SequenceEditor::grid[0].size(), 6u);

    // Sizes are limited to between 1 and the 32 by 6 cells that exist, so 200 becomes 32 and 9
    // becomes 6.
    SequenceEditor::setGridWidth (200);
    SequenceEditor::setGridHeight (9);
    EXPECT_EQ (SequenceEditor::gridWidth, 32);
    EXPECT_EQ (SequenceEditor::gridHeight, 6);

    SequenceEditor::setGridWidth (0);
    SequenceEditor::setGridHeight (-3);
    EXPECT_EQ (SequenceEditor::gridWidth, 1);
    EXPECT_EQ (SequenceEditor::gridHeight, 1);

    EXPECT_EQ (SequenceEditor::getCell (32, 0), nullptr);
    EXPECT_EQ (SequenceEditor::getCell (0, 6), nullptr);
    // The size is 1 by 1 at this point, yet the far corner can still be reached: getCell checks
    // against the whole grid, not the current size.
    ASSERT_NE (SequenceEditor::getCell (31, 5), nullptr);
    EXPECT_EQ (SequenceEditor::getCell (31, 5)->note, 36);
    EXPECT_EQ (SequenceEditor::getCell (31, 5)->velocity, 64);

    // The size is static and outlives this test, so it is put back to the full grid for whatever
    // runs next.
    SequenceEditor::setGridWidth (32);
    SequenceEditor::setGridHeight (6);
}

TEST (StepSequencerModule, MakesItsEditorOnceFromTheSecondPin)
{
    StepSequencerModule sequencer (48000.0f, 256);
    // The editor is tied to the second pin, so there is none until the pins exist. Later calls
    // must return the same object.
    EXPECT_EQ (sequencer.getSequenceEditor(), nullptr);

    sequencer.configurePins();
    auto* editor = sequencer.getSequenceEditor();
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->pin, sequencer.pins[1]);
    EXPECT_EQ (sequencer.getSequenceEditor(), editor);

    // Gate time is kept between 0.05 and 1. The control shows it in percent, so 0.05 appears as 5.
    editor->setGateTime (2.0f);
    EXPECT_FLOAT_EQ (editor->getGateTime(), 1.0f);
    editor->setGateTime (0.0f);
    EXPECT_FLOAT_EQ (editor->getGateTime(), 0.05f);
    EXPECT_DOUBLE_EQ (editor->gateControl.getValue(), 5.0);
}

TEST (EventDisplayModule, KeepsTheLatestThousandEventsInOrder)
{
    EventDisplayModule display (44100.0, 512);
    display.configurePins();

    Pin source (Terminal::EVENT);
    source.direction = Terminal::OUT;
    // Only the sending side is connected, which is enough for the display's input to receive
    // events.
    source.connections.push_back (display.pins[0]);

    // Sends values 0 to maxHistory + 4, five more than fit. The five oldest drop out, so the
    // history starts at 5.
    for (int i = 0; i < EventDisplayModule::maxHistory + 5; ++i)
    {
        Event event;
        event.type = Event::CONTROLLER;
        event.value = i;
        source.connections[0]->sendEvent (new Event (event));
    }

    const auto history = display.getHistory();
    ASSERT_EQ (history.size(), static_cast<size_t> (EventDisplayModule::maxHistory));
    EXPECT_EQ (history.front().value, 5);
    EXPECT_EQ (history.back().value, EventDisplayModule::maxHistory + 4);
    EXPECT_EQ (history.back().type, Event::CONTROLLER);
}
