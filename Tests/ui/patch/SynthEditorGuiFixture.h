/*
 * Sets up a patch editor for GUI tests and feeds it mouse events by calling its handlers directly,
 * so coordinates are the editor's own and may lie outside the 900 by 600 view. Tests derive from
 * the fixture, place modules with add, act through event and drag, then read the root's module and
 * cable counts. The prefab factory and the project's undo manager are reached through singletons,
 * so what an earlier test left in them is cleared before the editor is built.
 */
#pragma once

#include "../GuiTestSupport.h"

#include "engine/MixerPanel.h"
#include "graph/Module.h"
#include "graph/PrefabFactory.h"
#include "project/Project.h"
#include "ui/patch/SynthEditor.h"

#include <gtest/gtest.h>

/** A root patch editor in a real window under Xvfb, with a mixer, driven
    by synthesized mouse and key events; the project's undo manager
    records its edits. */
class SynthEditorGui : public ::testing::Test
{
protected:
    SynthEditorGui()
    {
        PrefabFactory::getInstance()->reset();
        undo = Project::getInstance()->getUndoManager();
        undo->clearUndoHistory();

        editor = std::make_unique<SynthEditor> (44100.0, 512);
        editor->mixerPanel = std::make_shared<MixerPanel>();
        /* False leaves ownership with the unique_ptr; the viewport only shows the editor. */
        view.setViewedComponent (editor.get(), false);
        view.setBounds (0, 0, 900, 600);
        view.addToDesktop (juce::ComponentPeer::windowIsTemporary);
        view.setVisible (true);
        deliverMessages (50);
    }

    ~SynthEditorGui() override
    {
        /* Detached first, so the view holds no pointer to the editor when it is deleted. */
        view.setViewedComponent (nullptr, false);
        editor = nullptr;
        undo->clearUndoHistory();
    }

    /** Adds a catalogue module, then clicks on empty canvas so that nothing is selected. */
    Module* add (int prefabId, juce::Point<int> at)
    {
        editor->addModuleFromMenu (prefabId, at);
        const auto empty = juce::Point<int> (1500, 1000);
        editor->mouseDown (event (empty, juce::ModifierKeys::leftButtonModifier, empty));
        editor->mouseUp (event (empty, juce::ModifierKeys::leftButtonModifier, empty));
        return editor->root->modules->empty() ? nullptr : editor->root->modules->back();
    }

    juce::MouseEvent event (juce::Point<int> at, juce::ModifierKeys mods, juce::Point<int> downAt, int clicks = 1)
    {
        const auto now = juce::Time::getCurrentTime();
        /* The last argument marks a drag when the pointer has left its down position: true from
           (50, 50) to (90, 80), false for a click in place. */
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at.toFloat(), mods,
                                 juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                                 editor.get(), editor.get(), now, downAt.toFloat(), now, clicks, at != downAt);
    }

    void drag (juce::Point<int> from, juce::Point<int> to,
               juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        editor->mouseDown (event (from, mods, from));
        editor->mouseDrag (event ((from + to) / 2, mods, from));
        editor->mouseDrag (event (to, mods, from));
        editor->mouseUp (event (to, mods, from));
    }

    size_t numCables() const { return editor->root->connections->size(); }
    size_t numModules() const { return editor->root->modules->size(); }

    juce::UndoManager* undo = nullptr;
    juce::Viewport view;
    std::unique_ptr<SynthEditor> editor;
};
