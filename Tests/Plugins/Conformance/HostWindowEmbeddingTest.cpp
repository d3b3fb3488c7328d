#include "Support/MessageLoop.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <X11/Xlib.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

namespace
{
    /** Twenty times: a host embeds a plug-in's window, the window resizes
        itself, and the host deletes the embedding right after reading that news. */
    void closeEmbeddingsRightAfterResizes()
    {
        // The "plug-in's" window: a component of our own on the desktop.
        juce::Component pluginView;
        pluginView.setSize (200, 120);
        pluginView.addToDesktop (0);
        pluginView.setVisible (true);
        const auto viewWindow = (::Window) (juce::pointer_sized_uint) pluginView.getPeer()->getNativeHandle();

        const std::unique_ptr<Display, int (*) (Display*)> display (XOpenDisplay (nullptr), XCloseDisplay);
        if (display == nullptr)
            std::_Exit (2);

        for (int round = 0; round < 20; ++round)
        {
            juce::Component hostWindow;
            hostWindow.setSize (200, 120);
            auto embedded = std::make_unique<juce::XEmbedComponent> ((unsigned long) viewWindow, false, false);
            embedded->setBounds (hostWindow.getLocalBounds());
            hostWindow.addAndMakeVisible (*embedded);
            hostWindow.addToDesktop (0);
            hostWindow.setVisible (true);
            wirebank::test::runMessageLoopFor (50);

            // The view resizes itself; its news reaches the host's connection, and the
            // host deletes the embedding right after it has read that news.
            XResizeWindow (display.get(), viewWindow, (unsigned) (180 + round), 100);
            XSync (display.get(), False);
            std::this_thread::sleep_for (std::chrono::milliseconds (20));
            juce::dispatchNextMessageOnSystemQueue (true);
            embedded.reset();
            wirebank::test::runMessageLoopFor (30);
        }
    }
}

// A host closes a plug-in's editor while the X server still has news of the
// embedded window for it: the late news must find the component gone and do
// nothing. (Run in a child, since the fault it guards against is a crash.)
TEST (HostWindowEmbedding, AResizeOfTheEmbeddedWindowAfterTheEditorClosedChangesNothing)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    EXPECT_EXIT ({ closeEmbeddingsRightAfterResizes(); std::_Exit (0); }, ::testing::ExitedWithCode (0), "");
}
