#pragma once

#include "Support/ApplicationUnderX.h"
#include "XInput.h"

#include "ui/widgets/ElegantDarkLookAndFeel.h"

/** Reaching the main window's menu bar with the display's real pointer and
    keyboard, for journeys through the built application. */
namespace menubar
{
    inline const juce::StringArray menuNames { "File", "View", "Plugins", "Edit", "Region", "Macros", "Tests" };

    /** The screen point in the middle of a menu bar title, placed as the
        application's look-and-feel places it (titles side by side from x 0). */
    inline juce::Point<int> menuTitle (const juce::String& name)
    {
        ElegantDarkLookAndFeel lookAndFeel;
        juce::MenuBarComponent bar;
        bar.setLookAndFeel (&lookAndFeel);
        bar.setSize (1280, xinput::menuBarHeight);

        int x = 0;
        const auto index = menuNames.indexOf (name);
        for (int i = 0; i < index; ++i)
            x += lookAndFeel.getMenuBarItemWidth (bar, i, menuNames[i]);

        const auto width = lookAndFeel.getMenuBarItemWidth (bar, index, name);
        bar.setLookAndFeel (nullptr);
        return { x + width / 2, xinput::titleBarHeight + xinput::menuBarHeight / 2 };
    }

    /** Opens a menu from the bar with the pointer, then walks it with the keys
        (with nothing highlighted, Up starts at the last item) and runs the item. */
    inline void chooseFromMenuBar (const juce::String& menu, int upPresses)
    {
        xinput::click (menuTitle (menu));
        juce::Thread::sleep (300);   // the menu window is up before the first key
        juce::StringArray walk;
        for (int i = 0; i < upPresses; ++i)
            walk.add ("Up");
        walk.add ("Return");
        xinput::keys (walk);
    }

    inline bool waitForExit (ApplicationUnderX& app, int timeoutMs)
    {
        for (int waited = 0; waited < timeoutMs && app.isRunning(); waited += 50)
            juce::Thread::sleep (50);

        return ! app.isRunning();
    }

    constexpr int lastItem = 1;   // Up presses that reach the last item of a menu
}
