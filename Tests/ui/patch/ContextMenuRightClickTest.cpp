/*
 * Right-clicks the patch editor's window and answers the popup menus that open, checking which
 * items they offer and what a choice does to the patch. A test passes rightClick a canvas point
 * and one step per expected menu. A MenuDriver polls from a timer, so it can act while the click
 * is still being handled, and it writes what it saw into the steps. These come back to the test,
 * which reads them beside the editor's state.
 */
#include "SynthEditorGuiFixture.h"

#include "graph/Pin.h"

namespace
{
/** Waits inside the popup menu's modal loop for the menu to appear on the
    desktop, reads its items' titles and presses one (or dismisses the menu),
    as a person would with the pointer. One step per menu expected. */
class MenuDriver : private juce::Timer
{
public:
    struct Step
    {
        // Not explicit, so a braced list such as { { "Lock" } } converts to a vector of steps.
        Step (const char* itemToPress) : press (itemToPress) {}

        juce::String press;                 // empty: dismiss
        juce::StringArray seen;             // filled in when the menu was found
        bool found = false;
    };

    // Polling starts here, so the driver has to exist before the click that opens the menu.
    explicit MenuDriver (std::vector<Step> stepsToTake) : steps (std::move (stepsToTake)) { startTimer (50); }
    ~MenuDriver() override { stopTimer(); }

    std::vector<Step> steps;

private:
    // Walks the tree depth first, so the titles land in child order and seen[0] is the first item
    // met.
    static void collectItems (juce::Component& c, std::vector<juce::AccessibilityHandler*>& items)
    {
        for (auto* child : c.getChildren())
        {
            if (auto* handler = child->getAccessibilityHandler(); handler != nullptr && handler->getRole() == juce::AccessibilityRole::menuItem)
                items.push_back (handler);
            collectItems (*child, items);
        }
    }

    void timerCallback() override
    {
        if (next >= steps.size())
        {
            stopTimer();
            return;
        }

        for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
        {
            auto* window = juce::Desktop::getInstance().getComponent (i);
            std::vector<juce::AccessibilityHandler*> items;
            if (window == nullptr || ! window->isShowing())
                continue;

            collectItems (*window, items);
            // A window without menu items is passed over; if no window has one, the step stays
            // pending until the next tick.
            if (items.empty())
                continue;

            // next moves on before the press, so a tick arriving while the choice is handled takes
            // the following step, not this one again.
            auto& step = steps[next++];
            step.found = true;
            juce::AccessibilityHandler* chosen = nullptr;
            for (auto* item : items)
            {
                step.seen.add (item->getTitle());
                if (item->getTitle() == step.press)
                    chosen = item;
            }

            // A title that matches no item dismisses the menu too, so a wrong title does not leave
            // it open.
            if (chosen != nullptr)
                chosen->getActions().invoke (juce::AccessibilityActionType::press);
            else
                juce::PopupMenu::dismissAllActiveMenus();
            return;
        }
    }

    size_t next = 0;
};

/** The patch editor's window fixture; right clicks go through the window's
    peer, so JUCE hit-tests and shows the real popup menus. */
class RightClickGui : public SynthEditorGui
{
protected:
    ~RightClickGui() override { juce::PopupMenu::dismissAllActiveMenus(); }

    /** A right click at p (canvas coordinates) with menus answered by steps. */
    std::vector<MenuDriver::Step> rightClick (juce::Point<int> p, std::vector<MenuDriver::Step> steps)
    {
        MenuDriver driver (std::move (steps));
        auto* peer = view.getPeer();
        // p is relative to the editor, while the peer takes positions within its window.
        const auto at = view.getLocalPoint (editor.get(), p).toFloat();
        const auto right = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);
        const auto now = juce::Time::currentTimeMillis();
        // Code that asks for the global modifiers must see the same button as the event carries;
        // they are cleared again before the release.
        juce::ModifierKeys::currentModifiers = right;
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, right,
                                juce::MouseInputSource::defaultPressure, 0.0f, now);
        juce::ModifierKeys::currentModifiers = {};
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, {},
                                juce::MouseInputSource::defaultPressure, 0.0f, now + 50);
        // Lets work that the choice posted finish before the test looks at the editor.
        deliverMessages (50);
        return driver.steps;
    }
};
}

TEST_F (RightClickGui, TheCanvasMenuLocksAndUnlocksAndEscapeChangesNothing)
{
    auto steps = rightClick ({ 700, 400 }, { { "Lock" } });
    ASSERT_TRUE (steps[0].found) << "no popup menu appeared";
    EXPECT_EQ (steps[0].seen[0], "Add module");
    EXPECT_TRUE (steps[0].seen.contains ("Lock"));
    EXPECT_TRUE (editor->locked);

    // The press works only if the item's title has changed with the state, so this checks the
    // label as well as the flag.
    steps = rightClick ({ 700, 400 }, { { "Unlock" } });
    ASSERT_TRUE (steps[0].found);
    EXPECT_FALSE (editor->locked);

    steps = rightClick ({ 700, 400 }, { { "" } });
    ASSERT_TRUE (steps[0].found);
    EXPECT_FALSE (editor->locked);
    EXPECT_TRUE (editor->root->modules->empty());
}

TEST_F (RightClickGui, APinUnderTheClickGetsThePinMenuAndAddConstantWiresIt)
{
    auto* sine = add (71, { 100, 100 });
    Pin* input = nullptr;
    for (auto* pin : sine->pins)
        if (input == nullptr && pin->direction == Terminal::IN)
            input = pin;
    ASSERT_NE (input, nullptr);

    // A pin's position is relative to its module, and 5 more reaches the middle of its square: a
    // pin at x = 20 in a module at 100 is clicked at 125.
    const juce::Point<int> pinCentre (sine->getX() + input->x + 5, sine->getY() + input->y + 5);
    const auto steps = rightClick (pinCentre, { { "Add constant" } });
    ASSERT_TRUE (steps[0].found) << "no popup menu appeared";
    // Comparing the joined titles fixes their order and rules out further items.
    EXPECT_EQ (steps[0].seen.joinIntoString ("|"), "Add control|Add constant|Add terminal");
    EXPECT_EQ (editor->root->modules->size(), 2u) << "the constant was added";
    EXPECT_EQ (editor->root->connections->size(), 1u) << "and wired to the pin";
    saveSnapshot (view, "canvas-after-right-click-add-constant");
}

TEST_F (RightClickGui, ADismissedPinMenuOpensTheCanvasMenuNext)
{
    auto* sine = add (71, { 100, 100 });
    auto* pin = sine->pins.back();
    const juce::Point<int> pinCentre (sine->getX() + pin->x + 5, sine->getY() + pin->y + 5);

    // Two steps for a single click: the second is found only if another menu opens once the first
    // is dismissed.
    const auto steps = rightClick (pinCentre, { { "" }, { "" } });
    ASSERT_TRUE (steps[0].found);
    ASSERT_TRUE (steps[1].found) << "the canvas menu follows the dismissed pin menu";
    EXPECT_EQ (steps[1].seen[0], "Add module");
    EXPECT_EQ (editor->root->modules->size(), 1u);
}
