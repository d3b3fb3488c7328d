/*
 * Sends simulated mouse input to a patch editor window and checks how control modules behave on
 * each layer, locked and unlocked. A test adds a module by id, picks a layer and a lock state,
 * works out a canvas point from the module's current bounds and presses there. Who took the press
 * shows in two places: the editor's press counter, and the module's own value, note or selection.
 * The order of layer changes and locking matters, because for dials and the keyboard a layer
 * change undoes the effect of an earlier lock.
 */
#include "ui/patch/SynthEditorGuiFixture.h"

#include "graph/Pin.h"
#include "modules/control/DialModule.h"
#include "modules/control/ImageModule.h"
#include "modules/control/KeyboardModule.h"
#include "modules/control/PadModule.h"
#include "modules/control/RadioGroupModule.h"

#include "Support/EventRecorder.h"
#include "Support/MessageLoop.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace
{
    // Ids passed to add(). Tests that need a concrete type follow with a dynamic_cast and an
    // ASSERT_NE, so an id that yields another module stops the test before its members are used.
    constexpr int sliderId = 52, labelId = 54, knobId = 69, sineId = 71, scopeId = 75;
    constexpr int padId = 88, imageId = 90, keyboardId = 91, ledId = 95, radioId = 102;

    /** Counts the presses that the patch editor itself receives, that is,
        those no module child took. */
    struct EditorPresses : juce::MouseListener
    {
        // The count only grows and is never reset, so tests take its value before an action and
        // compare afterwards.
        void mouseDown (const juce::MouseEvent&) override { ++count; }
        int count = 0;
    };

    // Reads the first pin, so the module's pins must already exist. On the keyboard and the pad
    // this value is above zero while a key or the pad is held and 0 after the release.
    float gateValue (Module& module)  { return module.pins[0]->value.load(); }
}

/** The patch editor in a real window; the pointer goes through the window's
    peer, so JUCE hit-tests the modules and their children as it does for a
    person's mouse, and the click flags the layer and the lock set decide
    who gets each press. */
class ControlSurfaceGui : public SynthEditorGui
{
protected:
    // The false leaves out events of nested children. With true, a press taken by a dial or a key
    // would be counted as well, and the counter could no longer tell the editor's presses from a
    // module's.
    ControlSurfaceGui()  { editor->addMouseListener (&editorPresses, false); }
    // Runs before editorPresses is destroyed and while the base fixture's editor still exists;
    // without it the editor would keep a pointer to a dead listener.
    ~ControlSurfaceGui() override { editor->removeMouseListener (&editorPresses); }

    // Moves and button changes share this one call. JUCE compares the button state with that of
    // the previous event: newly down is a press, still down is a drag, newly up is a release.
    void pointer (juce::Point<int> canvasPoint, bool buttonDown)
    {
        const auto mods = buttonDown ? juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier) : juce::ModifierKeys();
        // Code that asks JUCE for the current modifiers, instead of reading them from the event,
        // must see the same button state.
        juce::ModifierKeys::currentModifiers = mods;
        // Half a second apart, so no two presses make a double click.
        eventTime += 500;
        // The peer wants window coordinates, so the canvas point is converted from the editor to
        // the view first; this holds wherever the editor sits inside the view.
        view.getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse,
                                          view.getLocalPoint (editor.get(), canvasPoint).toFloat(), mods,
                                          juce::MouseInputSource::defaultPressure, 0.0f, eventTime);
    }

    // Moves to the point with the button up first, so the component there is already under the
    // pointer when the button goes down. Nothing pumps messages here, so checks made straight
    // after a press see only its immediate effects.
    void press (juce::Point<int> p)    { pointer (p, false); pointer (p, true); }
    // Delivers messages after the button goes up, so that work posted by the press, drag or
    // release is done before the test checks anything.
    void release (juce::Point<int> p)  { pointer (p, false); deliverMessages (20); }
    void click (juce::Point<int> p)    { press (p); release (p); }

    // Goes through a halfway point, so the component sees movement rather than one jump. A drag by
    // { 0, -60 } passes -30, reaches -60 and lets go there.
    void drag (juce::Point<int> from, juce::Point<int> by)
    {
        press (from);
        pointer (from + by / 2, true);
        pointer (from + by, true);
        release (from + by);
    }

    /** A point of a child of the module, in canvas coordinates. */
    static juce::Point<int> inside (Module& module, juce::Component& child, juce::Point<int> offset)
    {
        // Works for direct children only, since a child's position is relative to its parent. For
        // a module at (100, 100) whose dial is at (2, 2), the offset (13, 13) gives (115, 115).
        // The result goes stale once the module or the child moves.
        return module.getPosition() + child.getPosition() + offset;
    }

    /** A press somewhere in the module: did the editor get it? */
    bool editorGetsPressAt (juce::Point<int> p)
    {
        // This is a complete click, so it also has a click's side effects, such as selecting the
        // module under the point or clearing the selection on empty canvas.
        const auto before = editorPresses.count;
        click (p);
        return editorPresses.count > before;
    }

    void showLayer (Module::Layer layer)
    {
        // Pumps messages before returning, so that bounds, visibility and positions read next
        // belong to the new layer. Points computed before the call may no longer hit the same
        // child.
        editor->setCurrentLayer (layer);
        deliverMessages (20);
    }

    EditorPresses editorPresses;
    // Starts at the real time and then advances only through pointer(), so event times never run
    // backwards, however fast the test runs.
    juce::int64 eventTime = juce::Time::currentTimeMillis();
};

// One expected layout of a dial module on one layer. The size, written as { 90, 30 }, is a
// rectangle at the origin because it is compared with the local bounds; dial and nameAt are in the
// module's own coordinates.
struct DialForm
{
    int id;
    Module::Layer layer;
    juce::Rectangle<int> size, dial;
    juce::Point<int> nameAt;
    bool valueLabelShown;
};

// Adding WithParamInterface to the pointer fixture lets TEST_P read its DialForm through GetParam,
// so every row gets a fresh editor and a fresh module.
class DialModuleGui : public ControlSurfaceGui,
                      public ::testing::WithParamInterface<DialForm> {};

TEST_P (DialModuleGui, LaysOutPerLayerAndTurnsOnlyWhileLocked)
{
    const auto& form = GetParam();
    auto* module = dynamic_cast<DialModule*> (add (form.id, { 100, 100 }));
    ASSERT_NE (module, nullptr);
    showLayer (form.layer);

    EXPECT_TRUE (module->isVisible());
    EXPECT_EQ (module->getLocalBounds(), form.size);
    EXPECT_EQ (module->dial.getBounds(), form.dial);
    EXPECT_EQ (module->nameLabel->getPosition(), form.nameAt);
    EXPECT_EQ (module->valueLabel.isVisible(), form.valueLabelShown);

    // Unlocked, a press on the dial selects the module in the editor and leaves the value alone.
    const auto onDial = [module] { return inside (*module, module->dial, module->dial.getLocalBounds().getCentre()); };
    EXPECT_TRUE (editorGetsPressAt (onDial()));
    EXPECT_EQ (editor->selection.getSelectedModule(), module);
    EXPECT_EQ (module->value.load(), 0.0f);

    // Locked, dragging upwards turns the dial; the output follows and the editor sees nothing.
    editor->setLocked (true);
    // Counted after locking, so the press made above while unlocked is not included.
    const auto before = editorPresses.count;
    // Starts 4 pixels above the dial's lower edge to leave room for moving up. On a dial 26 high
    // the start is y 22 and the drag ends 38 pixels above its top; JUCE keeps sending the drag to
    // the component that was pressed.
    drag (inside (*module, module->dial, { module->dial.getWidth() / 2, module->dial.getHeight() - 4 }), { 0, -60 });
    EXPECT_EQ (editorPresses.count, before);
    EXPECT_GT (module->value.load(), 0.0f);
    EXPECT_EQ (module->pins[0]->value.load(), module->value.load());
    saveSnapshot (view, "control-surface-dial-" + juce::String (form.id) + "-layer" + juce::String ((int) form.layer));

    // A layer change hands the clicks back to the editor until the next lock.
    showLayer (form.layer == Module::ALL ? Module::CONTROLS : Module::ALL);
    // Read after the layer change and compared after the click, so the test shows that the click
    // leaves the value alone, whatever value the drag reached.
    const auto turned = module->value.load();
    // onDial works out the point again here, which it must: the knob's dial is at { 2, 2, 26, 26 }
    // on one layer and at { 10, 18, 70, 70 } on the other.
    EXPECT_TRUE (editorGetsPressAt (onDial()));
    EXPECT_EQ (module->value.load(), turned);
}

// The knob grows from 90 x 30 to 90 x 90 on the control surface, while the slider keeps its size
// and only its name moves, from x 30 to x 2. The value label shows on the control surface alone.
INSTANTIATE_TEST_SUITE_P (KnobAndSlider, DialModuleGui, ::testing::Values (
    DialForm { knobId,   Module::ALL,      { 90, 30 },  { 2, 2, 26, 26 },   { 30, 2 }, false },
    DialForm { knobId,   Module::CONTROLS, { 90, 90 },  { 10, 18, 70, 70 }, { 2, 0 },  true },
    DialForm { sliderId, Module::ALL,      { 60, 220 }, { 2, 2, 20, 180 },  { 30, 2 }, false },
    DialForm { sliderId, Module::CONTROLS, { 60, 220 }, { 2, 2, 20, 180 },  { 2, 2 },  true }));

TEST_F (ControlSurfaceGui, KeyboardPlaysOnlyWhileLockedAndResizesByItsCornerWhileUnlocked)
{
    auto* keyboard = dynamic_cast<KeyboardModule*> (add (keyboardId, { 50, 50 }));
    ASSERT_NE (keyboard, nullptr);
    showLayer (Module::ALL);
    editor->setLocked (false);

    EXPECT_TRUE (keyboard->getResizeCorner().isShowing());
    // Taken 15 pixels above the module's lower edge, from its height at this moment.
    const auto key = inside (*keyboard, keyboard->getKeyboard(), { 120, keyboard->getHeight() - 15 });
    EXPECT_TRUE (editorGetsPressAt (key));
    EXPECT_EQ (gateValue (*keyboard), 0.0f);

    // The corner resizes the module; the keys fill it but a strip for the pins.
    drag (inside (*keyboard, keyboard->getResizeCorner(), { 5, 5 }), { 160, 50 });
    EXPECT_EQ (keyboard->getLocalBounds(), juce::Rectangle<int> (500, 150));
    // The keys start at x 0 and end at 485 of 500, which leaves 15 pixels on the right for the
    // pins.
    EXPECT_EQ (keyboard->getKeyboard().getBounds(), juce::Rectangle<int> (0, 0, 485, 150));

    editor->setLocked (true);
    EXPECT_FALSE (keyboard->getResizeCorner().isShowing());
    const auto presses = editorPresses.count;
    // Computed anew because the drag made the keyboard taller: at a height of 150 the offset is y
    // 135, so the earlier point no longer lies 15 pixels above the edge.
    const auto lowKey = inside (*keyboard, keyboard->getKeyboard(), { 120, keyboard->getHeight() - 15 });
    // Press and release are separate calls here so that the gate, the note and the snapshot can be
    // taken while the key is down.
    press (lowKey);
    EXPECT_GT (gateValue (*keyboard), 0.0f);
    EXPECT_TRUE (Pin::isValidNote (keyboard->pins[0]->note.load()));
    saveSnapshot (view, "control-surface-keyboard-locked-key-down");
    release (lowKey);
    EXPECT_EQ (gateValue (*keyboard), 0.0f);
    EXPECT_EQ (editorPresses.count, presses);

    // On the control surface the keys take the whole width; the layer change
    // lets clicks through again until the next lock.
    showLayer (Module::CONTROLS);
    EXPECT_EQ (keyboard->getKeyboard().getWidth(), 500);
    EXPECT_TRUE (editorGetsPressAt (lowKey));
    EXPECT_EQ (gateValue (*keyboard), 0.0f);
}

TEST_F (ControlSurfaceGui, PadPlaysLockedOrNotAndHidesItsNameOnTheControlSurface)
{
    auto* pad = dynamic_cast<PadModule*> (add (padId, { 60, 60 }));
    ASSERT_NE (pad, nullptr);
    EventTap tap (*pad, 1);

    // The pointer merely passing over the idle pad already sends "gate off".
    pointer (inside (*pad, pad->getPadButton(), { 10, 10 }), false);
    // An assertion rather than an expectation, since the next line indexes the first event.
    ASSERT_EQ (tap.recorder.events.size(), 1u);
    EXPECT_EQ (tap.recorder.events[0].name, "gate off");
    // Takes the pointer off the pad, so the loop below does not begin with the pad hovered.
    pointer ({ 700, 500 }, false);

    // Runs all four combinations of lock and layer. Unlike the dials, the pad must play in each of
    // them, so locking before the layer change does no harm here.
    for (const auto locked : { false, true })
    {
        for (const auto layer : { Module::ALL, Module::CONTROLS })
        {
            SCOPED_TRACE (juce::String (locked ? "locked" : "unlocked") + " on layer " + juce::String ((int) layer));
            editor->setLocked (locked);
            showLayer (layer);
            EXPECT_EQ (pad->nameLabel->isVisible(), layer != Module::CONTROLS);

            // Taken anew in every round, because the press on the frame at the end of each round
            // raises the count by design.
            const auto presses = editorPresses.count;
            const auto onPad = inside (*pad, pad->getPadButton(), { 30, 30 });
            press (onPad);
            EXPECT_EQ (gateValue (*pad), static_cast<float> (PadModule::velocity));
            EXPECT_EQ (pad->pins[0]->note.load(), pad->getNote());
            release (onPad);
            EXPECT_EQ (gateValue (*pad), 0.0f);
            EXPECT_EQ (editorPresses.count, presses);

            // The frame around the pad is the editor's, to select and move it by.
            EXPECT_TRUE (editorGetsPressAt (pad->getPosition() + juce::Point<int> (8, pad->getHeight() - 8)));
        }
    }

    // The connections are plain pointers and the tap is a local object, so a link left here would
    // point at a destroyed pin once the test body ends.
    pad->pins[1]->connections.clear();  // the tap goes before the pad
}

TEST_F (ControlSurfaceGui, RadioButtonsShowAndChooseOnlyOnTheControlSurface)
{
    auto* radio = dynamic_cast<RadioGroupModule*> (add (radioId, { 80, 40 }));
    ASSERT_NE (radio, nullptr);
    // Set before the layers are shown, as the height of 132 expected on the control surface is
    // that of four buttons.
    radio->setNumButtons (4);

    showLayer (Module::ALL);
    EXPECT_EQ (radio->getLocalBounds(), juce::Rectangle<int> (90, 40));
    for (auto* button : radio->buttons)
        EXPECT_FALSE (button->isVisible());
    // With the buttons hidden nothing in the module takes the click, so even its centre belongs to
    // the editor.
    EXPECT_TRUE (editorGetsPressAt (radio->getBounds().getCentre()));

    showLayer (Module::CONTROLS);
    EXPECT_EQ (radio->getLocalBounds(), juce::Rectangle<int> (120, 132));
    ASSERT_EQ (radio->buttons.size(), 4);
    // The fourth button covers x 6 to 114 of 120 and y 98 to 124 of 132. The free 6 pixels on the
    // left are where the press at (2, 4) below lands.
    EXPECT_EQ (radio->buttons[3]->getBounds(), juce::Rectangle<int> (6, 98, 108, 26));

    for (const auto locked : { false, true })
    {
        editor->setLocked (locked);
        // Differs between the rounds, 2 while unlocked and then 1 while locked, so the second
        // round cannot pass on the selection left by the first.
        const auto chosen = locked ? 1 : 2;
        const auto presses = editorPresses.count;
        click (inside (*radio, *radio->buttons[chosen], { 20, 13 }));
        EXPECT_EQ (editorPresses.count, presses);
        EXPECT_EQ (radio->getSelection(), chosen);
        for (int i = 0; i < radio->buttons.size(); ++i)
            EXPECT_EQ (radio->buttons[i]->getToggleState(), i == chosen);

        // The output pin is checked only after process() has run; the click itself is checked
        // through the selection and the toggle states.
        radio->process();
        EXPECT_EQ (radio->pins[0]->value.load(), static_cast<float> (chosen));

        // Between the buttons the press belongs to the editor.
        EXPECT_TRUE (editorGetsPressAt (radio->getPosition() + juce::Point<int> (2, 4)));
    }

    saveSnapshot (view, "control-surface-radio-group");
}

TEST_F (ControlSurfaceGui, ScopeTakesTheMouseWhileLockedWhateverTheLayer)
{
    auto* scope = add (scopeId, { 40, 40 });
    ASSERT_NE (scope, nullptr);
    const auto body = scope->getBounds().getCentre();

    EXPECT_TRUE (editorGetsPressAt (body));

    editor->setLocked (true);
    EXPECT_FALSE (editorGetsPressAt (body));

    // Changing layers while locked keeps the scope in charge of its clicks.
    showLayer (Module::CONTROLS);
    // Unlike the dials and the keyboard, the scope needs no new lock after a layer change. The
    // centre is read again because the module may stand elsewhere on this layer.
    EXPECT_FALSE (editorGetsPressAt (scope->getBounds().getCentre()));
    showLayer (Module::ALL);
    EXPECT_FALSE (editorGetsPressAt (scope->getBounds().getCentre()));

    editor->setLocked (false);
    EXPECT_TRUE (editorGetsPressAt (scope->getBounds().getCentre()));
}

TEST_F (ControlSurfaceGui, EachLayerShowsItsModulesWhereTheyStandOnIt)
{
    auto* sine = add (sineId, { 40, 300 });
    auto* knob = add (knobId, { 200, 300 });
    auto* led = add (ledId, { 320, 300 });
    auto* label = add (labelId, { 400, 300 });
    auto* image = add (imageId, { 550, 300 });
    ASSERT_TRUE (sine != nullptr && knob != nullptr && led != nullptr && label != nullptr && image != nullptr);

    // The control surface has its own arrangement.
    knob->uiPosition = { 20, 20 };
    led->uiPosition = { 140, 20 };
    label->uiPosition = { 220, 20 };
    image->uiPosition = { 360, 20 };
    // The sine is left out because it behaves the other way round: hidden on the control layer and
    // shown on the modules layer, where these four disappear.
    Module* const controls[] = { knob, led, label, image };

    showLayer (Module::CONTROLS);
    EXPECT_FALSE (sine->isVisible());
    for (auto* control : controls)
    {
        // isShowing also requires every parent to be visible, which is stricter than isVisible.
        EXPECT_TRUE (control->isShowing()) << control->getName();
        EXPECT_EQ (control->getPosition(), control->uiPosition) << control->getName();
    }

    // Only the lamp is drawn on the control surface; the wiring layer draws the frame too.
    const auto ledPixel = [led] { return led->createComponentSnapshot (led->getLocalBounds(), false).getPixelAt (6, 6); };
    // The pixel at (6, 6) lies outside the lamp, so it stays transparent here. The lambda takes a
    // new snapshot on every call and can be used again after the layer change.
    EXPECT_EQ (ledPixel().getAlpha(), 0);
    saveSnapshot (view, "control-surface-layer1");

    showLayer (Module::MODULES);
    EXPECT_TRUE (sine->isShowing());
    for (auto* control : controls)
        EXPECT_FALSE (control->isVisible()) << control->getName();

    showLayer (Module::ALL);
    EXPECT_EQ (ledPixel(), juce::Colour (0xff434242));
    EXPECT_EQ (sine->getPosition(), juce::Point<int> (40, 300));
    EXPECT_EQ (knob->getPosition(), juce::Point<int> (200, 300));
    EXPECT_EQ (led->getPosition(), juce::Point<int> (320, 300));
    EXPECT_EQ (label->getPosition(), juce::Point<int> (400, 300));
    EXPECT_EQ (image->getPosition(), juce::Point<int> (550, 300));
    for (auto* control : controls)
        EXPECT_TRUE (control->isShowing()) << control->getName();
    saveSnapshot (view, "control-surface-layer0");
}

TEST_F (ControlSurfaceGui, AKnobTurnedByHandStaysOnItsStepsWhileSetValueKeepsAnyValue)
{
    auto* knob = dynamic_cast<DialModule*> (add (knobId, { 100, 100 }));
    ASSERT_NE (knob, nullptr);
    showLayer (Module::CONTROLS);
    // With a range of 0 to 1 in steps of 0.25, the dial can stand on 0, 0.25, 0.5, 0.75 or 1.
    knob->setMinimum (0.0f);
    knob->setMaximum (1.0f);
    knob->setStepSize (0.25f);
    editor->setLocked (true);

    const auto bottom = inside (*knob, knob->dial, { knob->dial.getWidth() / 2, knob->dial.getHeight() - 4 });
    std::set<float> reached;
    // The order matters for the final check: 400 comes last because it is long enough to leave the
    // knob at its maximum.
    for (const auto distance : { 17, 45, 30, 60, 400 })
    {
        drag (bottom, { 0, -distance });
        const auto v = knob->value.load();
        // Rounds to the nearest quarter and expects no difference: 0.75 becomes 3 and returns as
        // 0.75, while 0.3 becomes 1.2, rounds to 1 and returns as 0.25, which fails.
        EXPECT_FLOAT_EQ (v, std::round (v * 4.0f) / 4.0f) << distance;
        reached.insert (v);
    }

    // Three different values within 0 to 1 mean that at least one lies strictly between the ends.
    EXPECT_GE (reached.size(), 3u);  // steps between the ends were reached
    EXPECT_FLOAT_EQ (knob->value.load(), 1.0f);

    // A value from outside is kept and painted as it is; only the dial is limited.
    knob->setMaximum (127.0f);
    knob->setStepSize (1.0f);
    knob->setValue (500.0f);
    // The label's text follows setValue through the message loop, so the test waits for it and
    // goes on as soon as it reads 500.
    wirebank::test::runMessageLoopUntil ([knob] { return knob->valueLabel.getText() == "500"; }, 5000);
    EXPECT_FLOAT_EQ (knob->pins[0]->value.load(), 500.0f);
    // The dial stops at the maximum of 127 while the output pin keeps 500, so following the dial
    // must not write its limited value back.
    EXPECT_DOUBLE_EQ (knob->dial.getValue(), 127.0);
    EXPECT_EQ (knob->valueLabel.getText(), "500");
    saveSnapshot (*knob, "control-surface-knob-500");
}

TEST_F (ControlSurfaceGui, AnImageResizedByItsCornerIsRescaledFromItsSourceEachTime)
{
    // A 300 x 200 picture, red on the left half and blue on the right.
    const juce::TemporaryFile picture (".png");
    {
        juce::Image image (juce::Image::ARGB, 300, 200, true);
        juce::Graphics g (image);
        g.fillAll (juce::Colours::red);
        g.setColour (juce::Colours::blue);
        g.fillRect (150, 0, 150, 200);
        juce::FileOutputStream out (picture.getFile());
        // The stream is closed at the end of this block, so the file is complete before the module
        // loads it.
        ASSERT_TRUE (out.openedOk() && juce::PNGImageFormat().writeImageToStream (image, out));
    }

    auto* module = dynamic_cast<ImageModule*> (add (imageId, { 40, 40 }));
    ASSERT_NE (module, nullptr);
    module->setImage (picture.getFile().getFullPathName());
    ASSERT_EQ (module->getLocalBounds(), juce::Rectangle<int> (300, 200));

    const auto colourAt = [module] (int x, int y) { return module->createComponentSnapshot (module->getLocalBounds(), false).getPixelAt (x, y); };
    // Evaluated on each call because the corner moves with the size: 5 pixels inside a 300 x 200
    // module is (295, 195), after the squeeze it is (145, 45).
    const auto corner = [module] { return module->getPosition() + juce::Point<int> (module->getWidth() - 5, module->getHeight() - 5); };

    for (const auto locked : { false, true })
    {
        editor->setLocked (locked);
        // The module shrinks by exactly the drag, from 300 x 200 to 150 x 50, so the picture is
        // halved across and quartered down.
        drag (corner(), { -150, -150 });
        EXPECT_EQ (module->getLocalBounds(), juce::Rectangle<int> (150, 50)) << locked;
        // At half width, x 30 shows column 60 of the source, on the red side, and x 120 shows
        // column 240, on the blue side.
        EXPECT_EQ (colourAt (30, 25), juce::Colours::red);
        EXPECT_EQ (colourAt (120, 25), juce::Colours::blue);
        saveSnapshot (*module, "control-surface-image-squeezed");

        drag (corner(), { 150, 150 });
        EXPECT_EQ (module->getLocalBounds(), juce::Rectangle<int> (300, 200));
        // The seam lies between columns 149 and 150. Enlarging the squeezed 150-pixel copy would
        // mix the colours this close to it, so pure red and blue show that the source was used.
        EXPECT_EQ (colourAt (148, 100), juce::Colours::red);  // sharp again at the seam
        EXPECT_EQ (colourAt (151, 100), juce::Colours::blue);
    }
}

TEST_F (ControlSurfaceGui, AClickedLabelIsSelectedByTheEditorAndTurnsOrange)
{
    auto* label = add (labelId, { 100, 100 });
    ASSERT_NE (label, nullptr);
    EXPECT_EQ (label->nameLabel->findColour (juce::Label::textColourId), juce::Colours::white);

    EXPECT_TRUE (editorGetsPressAt (label->getBounds().getCentre()));
    EXPECT_EQ (editor->selection.getSelectedModule(), label);
    EXPECT_EQ (label->nameLabel->findColour (juce::Label::textColourId), juce::Colours::orange);

    // A point on the empty canvas, far from the label at (100, 100); the click there ends the
    // selection and the caption turns white again.
    EXPECT_TRUE (editorGetsPressAt ({ 700, 500 }));
    EXPECT_EQ (label->nameLabel->findColour (juce::Label::textColourId), juce::Colours::white);
}
