#pragma once

#include "Support/ApplicationUnderX.h"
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

    /** Types a path into the application's file chooser of this title and
        confirms it, until the chooser goes. On a loaded machine the
        chooser's completion of the typed path can take the Return, or a key
        can go missing: then it is typed again over what is there. The
        location field, where an open dialog takes a whole path, is opened
        first when asked. False when the chooser is still there after three
        tries. */
    bool enterPathInChooser (ApplicationUnderX& app, const juce::String& title, const juce::String& path,
                             bool openLocationField)
    {
        for (int attempt = 0; attempt < 3; ++attempt)
        {
            const auto chooser = app.waitForWindow (title, 2000 * wirebank::test::timeScale);
            if (chooser.isEmpty())
                return true;

            xinput::xdo ({ "windowactivate", "--sync", chooser });
            if (openLocationField)
                xinput::keys ({ "ctrl+l" });
            xinput::keys ({ "ctrl+a" });   // what an earlier try typed is typed over
            xinput::xdo ({ "type", "--delay", "20", path });
            xinput::settle (1000);   // the completion of the typed path comes and goes first
            xinput::keys ({ "Return" });

            for (int waited = 0; waited < 5000 * wirebank::test::timeScale; waited += 300)
            {
                if (app.waitForWindow (title, 100).isEmpty())
                    return true;

                juce::Thread::sleep (200);
            }
        }

        return false;
    }

    ScopedJackServer jack;
    ScopedWindowManager windowManager;
};
