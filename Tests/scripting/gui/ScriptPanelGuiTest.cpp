#include "../../ui/GuiTestSupport.h"
#include "Support/SanitizerBuild.h"

#include "scripting/JavaScriptEditorComponent.h"

#include <gtest/gtest.h>

namespace
{
    /** The panel in a window of its own on the X display, keys delivered
        through the window's peer as the keyboard delivers them. */
    struct ShownPanel
    {
        ShownPanel()
        {
            panel.setSize (900, 600);
            window.setContentNonOwned (&panel, true);
            window.setVisible (true);
            window.toFront (true);

            // The window manager activates the window a little later, which
            // moves the focus; the editor takes it once that has happened.
            for (int i = 0; i < 50 && ! window.isActiveWindow(); ++i)
                deliverMessages (20);

            deliverMessages (100);
            panel.getCodeEditor()->grabKeyboardFocus();
            deliverMessages (50);
        }

        ~ShownPanel() { window.clearContentComponent(); }

        /** Gives the editor the keyboard focus. Other test programs' windows
            on a shared display may take the X focus at any moment, and JUCE
            lets a component take the focus only while its window has the X
            focus: the window asks for it again until the editor has it. */
        bool focusEditor()
        {
            auto* editor = panel.getCodeEditor();

            for (int waited = 0; ! editor->hasKeyboardFocus (false); waited += 20)
            {
                if (waited >= 10000 * wirebank::test::timeScale)
                    return false;

                window.toFront (true);
                editor->grabKeyboardFocus();

                if (! editor->hasKeyboardFocus (false))
                    deliverMessages (20);
            }

            return true;
        }

        /** A key as the keyboard delivers it, to the component that has the
            focus when it arrives: the editor, which no message can take the
            focus from between the check and the delivery. */
        void press (const juce::KeyPress& key)
        {
            ASSERT_TRUE (focusEditor()) << "the editor never got the keyboard focus";

            auto* peer = window.getPeer();
            ASSERT_NE (peer, nullptr);
            EXPECT_TRUE (peer->handleKeyPress (key)) << "nothing took the key " << key.getTextDescription();

            deliverMessages (10);
        }

        void type (const juce::String& text)
        {
            for (auto c : text)
                press (juce::KeyPress ((int) c, juce::ModifierKeys(), c));
        }

        JavaScriptEditorComponent panel;
        juce::DocumentWindow window { "JavaScript", juce::Colours::black, 0 };
    };
}

TEST (ScriptPanelGui, TypedKeysCompleteRunAndTheListOpensUnderTheCaret)
{
    ShownPanel shown;
    auto& panel = shown.panel;
    auto* editor = panel.getCodeEditor();

    panel.getDocument().replaceAllContent ({});
    shown.type ("wirebank.tr");

    auto* popup = panel.getAutoCompletePopup();
    EXPECT_EQ (panel.getDocument().getAllContent(), "wirebank.tr");
    ASSERT_TRUE (popup->isOpen());
    EXPECT_TRUE (popup->isShowing());
    EXPECT_EQ (popup->getVisibleMembers().size(), 2u);
    EXPECT_EQ (popup->getPosition(), editor->getCaretAnchor());
    EXPECT_FALSE (popup->hasKeyboardFocus (true)) << "the list never takes the focus";
    saveSnapshot (panel, "ScriptPanelCompletion");

    shown.press (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_FALSE (popup->isOpen());
    shown.type (".getBpm");
    shown.press (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_FALSE (popup->isOpen());
    shown.type ("()");
    EXPECT_EQ (panel.getDocument().getAllContent(), "wirebank.transport.getBpm()");

    panel.clearOutput();
    shown.press (juce::KeyPress ('r', juce::ModifierKeys::ctrlModifier, 0));
    const auto& runs = panel.getOutputRuns();
    ASSERT_EQ (runs.size(), 3u);
    EXPECT_EQ (runs[1].text, "=> 120\n");
    EXPECT_EQ (panel.getDocument().getAllContent(), "wirebank.transport.getBpm()") << "the run key inserts nothing";

    saveSnapshot (panel, "ScriptPanelAfterRun");
}

TEST (ScriptPanelGui, ThePanelKeepsItsLayoutInAWindowAndPaintsItsColours)
{
    ShownPanel shown;
    auto& panel = shown.panel;
    const auto image = saveSnapshot (panel, "ScriptPanel");

    EXPECT_EQ (panel.getButtons().front()->getBounds(), juce::Rectangle<int> (4, 4, 70, 22));
    EXPECT_EQ (panel.getOutputPane().getBounds(), juce::Rectangle<int> (4, 462, 892, 134));
    EXPECT_EQ (image.getPixelAt (600, 2), juce::Colour (0xff1b1b25)) << "the panel's background between strip and border";
    EXPECT_EQ (image.getPixelAt (600, panel.getOutputPane().getBottom() - 3), juce::Colour (0xff141414));
}
