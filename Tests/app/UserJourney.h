#pragma once

#include "Support/ApplicationUnderX.h"
#include "Support/ProcessRunner.h"
#include "Support/XClipboard.h"
#include "DesktopJourney.h"

#include "engine/PluginDescriptionFolder.h"

#include <gtest/gtest.h>

namespace userjourney
{
    /** The geometry xwininfo reports for a window: absolute top left and size. */
    inline juce::Rectangle<int> windowBounds (const juce::String& windowId)
    {
        const auto info = runProcess ({ "xwininfo", "-id", windowId }, 5000).output;
        const auto field = [&info] (const char* name)
        {
            return info.fromFirstOccurrenceOf (name, false, false).upToFirstOccurrenceOf ("\n", false, false).trim().getIntValue();
        };

        return { field ("Absolute upper-left X:"), field ("Absolute upper-left Y:"), field ("Width:"), field ("Height:") };
    }

    inline juce::int64 windowNumber (const juce::String& hexId) { return hexId.trim().substring (2).getHexValue64(); }

    /** The window manager's stacking of the client windows, bottom first. */
    inline juce::Array<juce::int64> stackingOrder()
    {
        const auto text = runProcess ({ "xprop", "-root", "_NET_CLIENT_LIST_STACKING" }, 5000).output;
        juce::Array<juce::int64> order;
        for (auto token : juce::StringArray::fromTokens (text.fromFirstOccurrenceOf ("#", false, false), ",", {}))
            order.add (windowNumber (token));
        return order;
    }

    /** The window that WM_TRANSIENT_FOR names, or 0. */
    inline juce::int64 transientFor (const juce::String& windowId)
    {
        const auto text = runProcess ({ "xprop", "-id", windowId, "WM_TRANSIENT_FOR" }, 5000).output;
        return text.contains ("window id #") ? windowNumber (text.fromFirstOccurrenceOf ("window id #", false, false)) : 0;
    }

    /** Where the popup menus that are open lie on the screen (JUCE names
        their windows "menu"), sub-menus after the menu they came from. */
    inline juce::Array<juce::Rectangle<int>> openMenus()
    {
        juce::Array<juce::Rectangle<int>> menus;
        const auto children = runProcess ({ "xwininfo", "-root", "-children" }, 5000).output;

        for (const auto& line : juce::StringArray::fromLines (children))
        {
            const auto trimmed = line.trim();

            if (! trimmed.startsWith ("0x") || ! trimmed.contains ("\"menu\":"))
                continue;

            const auto id = trimmed.upToFirstOccurrenceOf (" ", false, false);
            if (runProcess ({ "xwininfo", "-id", id }, 5000).output.contains ("IsViewable"))
                menus.insert (0, windowBounds (id));   // xwininfo lists the top of the stack last
        }

        return menus;
    }

    /** Waits until this many popup menus are open; answers the ones open at the end. */
    inline juce::Array<juce::Rectangle<int>> waitForMenus (int count, int timeoutMs)
    {
        auto menus = openMenus();

        for (int waited = 0; waited < timeoutMs * wirebank::test::timeScale && menus.size() != count; waited += 100)
        {
            juce::Thread::sleep (100);
            menus = openMenus();
        }

        return menus;
    }

    /** A part of the screen as it is now (an invalid image when the capture failed). */
    inline juce::Image captureScreen (juce::Rectangle<int> area)
    {
        const juce::TemporaryFile capture (".png");
        const auto geometry = juce::String (area.getWidth()) + "x" + juce::String (area.getHeight())
                            + "+" + juce::String (area.getX()) + "+" + juce::String (area.getY());
        runProcess ({ "import", "-silent", "-window", "root", "-crop", geometry, "+repage",
                      capture.getFile().getFullPathName() }, 30000);
        return juce::ImageFileFormat::loadFrom (capture.getFile());
    }

    /** The rows (y inside the images) where two captures of one size differ
        between the columns [fromX, toX). */
    inline juce::Array<int> differingRows (const juce::Image& a, const juce::Image& b, int fromX, int toX)
    {
        juce::Array<int> rows;
        if (! a.isValid() || ! b.isValid() || a.getBounds() != b.getBounds())
            return rows;

        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = juce::jmax (fromX, 0); x < juce::jmin (toX, a.getWidth()); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                {
                    rows.add (y);
                    break;
                }

        return rows;
    }

    inline bool sameImage (const juce::Image& a, const juce::Image& b)
    {
        return a.isValid() && b.isValid() && a.getBounds() == b.getBounds()
            && differingRows (a, b, 0, a.getWidth()).isEmpty();
    }
}

/** A user's desktop with the NB-1 synthesizer at hand, and the steps and
    readings the journeys through the main window share. */
class UserJourney : public DesktopJourney
{
protected:
    juce::Array<juce::File> crashReports() const
    {
        return home().getChildFile (".config/Wirebank/Crashes").findChildFiles (juce::File::findFiles, false, "crash-*");
    }

    /** What the crash reports say, for a failure message. */
    juce::String crashReportTexts() const
    {
        juce::String text;
        for (const auto& report : crashReports())
            text << report.loadFileAsString() << "\n";
        return text;
    }

    /** Puts the built NB-1 into ~/.vst3, where a scan finds it. */
    void copySynthesizerBundle()
    {
        const juce::File bundle (NB1_VST3_BUNDLE);
        const auto copy = home().getChildFile (".vst3").getChildFile (bundle.getFileName());
        ASSERT_TRUE (copy.getParentDirectory().createDirectory());
        ASSERT_TRUE (bundle.copyDirectoryTo (copy));
    }

    /** Puts the built NB-1 into ~/.vst3 and its description where the
        application's plug-in lists read them, as a scan would. */
    void installSynthesizer()
    {
        copySynthesizerBundle();
        const auto copy = home().getChildFile (".vst3").getChildFile (juce::File (NB1_VST3_BUNDLE).getFileName());

        juce::VST3PluginFormat format;
        juce::OwnedArray<juce::PluginDescription> found;
        format.findAllTypesForFile (found, copy.getFullPathName());
        ASSERT_FALSE (found.isEmpty()) << "NB-1 could not be described from " << copy.getFullPathName();
        ASSERT_TRUE (PluginDescriptionFolder::write (userFolder().getChildFile ("plugins"), { *found[0] }).wasOk());
        ASSERT_TRUE (userFolder().getChildFile ("plugins/NB-1").existsAsFile());
    }

    /** The recent files as the application keeps them: this one alone. */
    void makeTheOnlyRecentFile (const juce::File& project)
    {
        ASSERT_TRUE (userFolder().getChildFile ("recent.xml")
                         .replaceWithText ("<RecentFiles><File path=\"" + project.getFullPathName() + "\"/></RecentFiles>"));
    }

    /** View > Console: a console tab in the tools panel, which the default
        layout puts at the bottom right of the main window. */
    void openConsole()
    {
        menubar::chooseFromMenuBar ("View", 9);
        xinput::settle (500);
    }

    /** Types a line into the console and runs it. */
    void runInConsole (const juce::String& line)
    {
        xinput::click (consoleInput);
        xinput::xdo ({ "type", "--delay", "20", line });
        xinput::keys ({ "Return" });
    }

    /** Everything the console shows, copied from its output with Ctrl+A and
        Ctrl+C and read from the clipboard. */
    juce::String consoleText()
    {
        xinput::click (consoleOutput);
        xinput::keys ({ "ctrl+a", "ctrl+c" });
        return readClipboardText();
    }

    /** Reads the console until it shows this text (a reply that comes from
        a worker) or the time is up; answers what it showed last. */
    juce::String waitForConsoleText (const juce::String& wanted, int timeoutMs)
    {
        auto text = consoleText();

        for (int waited = 0; waited < timeoutMs * wirebank::test::timeScale && ! text.contains (wanted); waited += 500)
        {
            juce::Thread::sleep (500);
            text = consoleText();
        }

        return text;
    }

    static constexpr juce::Point<int> consoleInput { 1055, 645 }, consoleOutput { 1187, 791 };

    /** File > Save of the untitled project (New, Load, Export Audio..., Save:
        Open Recent is empty and skipped): the desktop's dialog that asks
        where to save, by its window id (empty when none came). */
    juce::String openSaveDialog (ApplicationUnderX& app)
    {
        xinput::click (menubar::menuTitle ("File"));
        xinput::settle (300);
        xinput::keys ({ "Down", "Down", "Down", "Down", "Return" });
        return app.waitForWindow ("Select target file...", 20000 * wirebank::test::timeScale);
    }
};
