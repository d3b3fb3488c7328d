#pragma once

#include "Support/JackServer.h"
#include "Support/TemporaryHome.h"
#include "Support/WindowManager.h"
#include "MenuBarJourney.h"
#include "XInput.h"

#include "app/QuickstartComponent.h"

#include <gtest/gtest.h>

/** A user's desktop for journeys through the built application: a window
    manager, a JACK server, a fresh home, and no splash or quick-start screen
    in the way. */
class DesktopJourney : public TemporaryHomeTest
{
protected:
    DesktopJourney()
    {
        userFolder().createDirectory();
        userFolder().getChildFile ("settings.xml").replaceWithText ("<WirebankSettings showSplashOnStartup=\"0\"/>");
        QuickstartComponent::setShowOnStartup (false);
    }

    void SetUp() override
    {
        ASSERT_TRUE (jack.isRunning()) << jack.getLog();
        ASSERT_TRUE (windowManager.isRunning()) << windowManager.getLog();
    }

    juce::File userFolder() const { return home().getChildFile (".Wirebank"); }
    juce::File logFile() const { return home().getChildFile (".config/Wirebank/Logs/wirebank.log"); }

    /** A script in the Macros menu, which lists them by name. */
    void addMacro (const juce::String& script, const juce::String& name = "journey")
    {
        const auto macros = userFolder().getChildFile ("macros");
        ASSERT_TRUE (macros.createDirectory());
        ASSERT_TRUE (macros.getChildFile (name + ".js").replaceWithText (script));
    }

    /** File > Open Recent > the first entry (the menu's fourth item). */
    void openFirstRecentProject()
    {
        xinput::click (menubar::menuTitle ("File"));
        xinput::settle (300);
        xinput::keys ({ "Down", "Down", "Down", "Right", "Return" });
    }

    ScopedJackServer jack;
    ScopedWindowManager windowManager;
};
