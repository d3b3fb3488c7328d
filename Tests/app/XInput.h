#pragma once

#include "Support/ProcessRunner.h"
#include "Support/SanitizerBuild.h"

#include <juce_graphics/juce_graphics.h>

/** The real pointer and keyboard of the X display the tests run on, driven
    with xdotool, for journeys through the built application. */
namespace xinput
{
    /** Waits for the application to take in what the pointer or keyboard did
        (longer in a sanitizer build, whose application runs several times slower). */
    inline void settle (int milliseconds)
    {
        juce::Thread::sleep (milliseconds * wirebank::test::timeScale);
    }

    inline bool xdo (const juce::StringArray& arguments)
    {
        juce::StringArray command { "xdotool" };
        command.addArray (arguments);
        const auto result = runProcess (command, 10000);
        return result.exitCode.has_value() && *result.exitCode == 0;
    }

    inline void moveAndSettle (juce::Point<int> p)
    {
        xdo ({ "mousemove", juce::String (p.x), juce::String (p.y) });
        settle (60);
    }

    /** A press at from, a drag in steps, a release at to. */
    inline void drag (juce::Point<int> from, juce::Point<int> to)
    {
        moveAndSettle (from);
        xdo ({ "mousedown", "1" });
        settle (100);

        for (int step = 1; step <= 8; ++step)
            moveAndSettle (from + (to - from) * step / 8);

        xdo ({ "mouseup", "1" });
        settle (400);
    }

    inline void click (juce::Point<int> p)
    {
        moveAndSettle (p);
        xdo ({ "click", "1" });
        settle (400);
    }

    /** Key names as xdotool knows them ("Up", "Return", "Escape"), one after the other. */
    inline void keys (const juce::StringArray& names)
    {
        for (auto& name : names)
        {
            xdo ({ "key", name });
            settle (150);
        }

        settle (300);
    }

    inline juce::Rectangle<int> displaySize()
    {
        const auto result = runProcess ({ "xdotool", "getdisplaygeometry" }, 10000);
        const auto parts = juce::StringArray::fromTokens (result.output.trim(), " ", {});
        return { parts[0].getIntValue(), parts[1].getIntValue() };
    }

    inline bool waitForFile (const juce::File& file, int timeoutMs)
    {
        for (int waited = 0; waited < timeoutMs; waited += 50)
        {
            if (file.existsAsFile())
                return true;

            juce::Thread::sleep (50);
        }

        return false;
    }

    // Without a window manager the main window covers the display, below a
    // 26-pixel title bar drawn by the look-and-feel; inside it the menu bar
    // takes the top 25 pixels and the dock area starts 76 pixels down (below
    // the menu bar and the toolbar), 4 pixels in from both sides, above the
    // 22-pixel status bar.
    constexpr int titleBarHeight = 26, menuBarHeight = 25, dockTopInWindow = 76, dockInset = 4, statusLineHeight = 22;
}
