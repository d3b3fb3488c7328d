/*
 * Checks a property row that writes a chosen file's path into a shared juce::Value. The first test
 * replaces the row's chooseFile callback with one that returns a fixed file, presses the button
 * through buttonClicked, then reads the value and counts the notifications a listener received.
 * The cases build on each other, since the value is carried from one to the next. The second test
 * checks the button's trigger mode and the row's height.
 */
#include "ui/widgets/FileButtonPropertyComponent.h"

#include <gtest/gtest.h>

namespace
{
    struct ValueWatcher : juce::Value::Listener
    {
        void valueChanged (juce::Value&) override { ++changes; }
        int changes = 0;
    };
}

TEST (FileButtonPropertyComponent, ChosenPathGoesIntoTheValueAndCancelChangesNothing)
{
    juce::Value value (juce::var ("/old/picture.png"));
    ValueWatcher watcher;
    value.addListener (&watcher);

    FileButtonPropertyComponent row ("Select image", value);
    const juce::File picked ("/new/picture.png");

    struct Case { const char* description; juce::File chosen; const char* expected; int changes; };
    const Case cases[] = {
        { "cancelled", juce::File(), "/old/picture.png", 0 },
        { "a new file", picked, "/new/picture.png", 1 },
        { "the same file again", picked, "/new/picture.png", 0 },
    };

    for (const auto& c : cases)
    {
        // Each case is counted alone. The third picks the path already held, so it expects 0
        // notifications.
        watcher.changes = 0;
        row.chooseFile = [&c] { return c.chosen; };
        row.buttonClicked();
        // Value listeners are told by a posted message, so the count stays 0 until the loop has
        // run.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);

        EXPECT_EQ (value.toString(), c.expected) << c.description;
        EXPECT_EQ (watcher.changes, c.changes) << c.description;
        EXPECT_EQ (row.getButtonText(), "Select image") << c.description;
    }

    value.removeListener (&watcher);
}

TEST (FileButtonPropertyComponent, OpensOnThePressNotTheRelease)
{
    juce::Value value;
    FileButtonPropertyComponent row ("Select image", value);

    juce::Button* button = nullptr;

    for (auto* child : row.getChildren())
        if (auto* b = dynamic_cast<juce::Button*> (child))
            button = b;

    ASSERT_NE (button, nullptr);
    EXPECT_TRUE (button->getTriggeredOnMouseDown());
    EXPECT_EQ (row.getPreferredHeight(), 25);
}
