#pragma once

#include "engine/MasterChannelPanel.h"
#include "engine/Mixer.h"
#include "engine/MixerPanel.h"
#include "engine/RoutingModule.h"
#include "graph/Module.h"
#include "graph/Pin.h"
#include "ui/patch/SynthEditor.h"

#include <algorithm>

#include <juce_data_structures/juce_data_structures.h>

#include <gtest/gtest.h>

/** The auxiliary output's prefab id, which several action tests add. */
inline constexpr int auxOutId = 77;

/** A patch editor whose root gets plain modules, and a local undo manager
    that performs actions the way the editor does: one transaction each. */
class ActionTest : public ::testing::Test
{
protected:
    ActionTest()
    {
        editor.mixerPanel = std::make_shared<MixerPanel>();
    }

    /** Puts a module into the root as the patch loader leaves it: shown and,
        for a device or mixer module, bound to a strip. */
    template <typename ModuleType>
    ModuleType* addLoaded (juce::int64 index)
    {
        auto* module = new ModuleType();
        module->index = index;
        module->configurePins();
        root.modules->push_back (module);
        editor.addAndMakeVisible (module);
        editor.configureAudioModule (module, &editor);
        return module;
    }
    /** A child of the root at (x, y), 120 x 140, shown on the canvas. */
    Module* addModule (juce::int64 index, int x, int y)
    {
        auto* module = new Module ("M" + juce::String (index));
        module->index = index;
        module->setBounds (x, y, 120, 140);
        module->patchPosition = { x, y };
        module->uiPosition = { x, y };
        module->uiDragOrigin = { x, y };
        root.modules->push_back (module);
        editor.addAndMakeVisible (module);
        return module;
    }

    void select (std::initializer_list<Module*> modules)
    {
        editor.selection.selectedModules.clear();

        for (auto* module : modules)
        {
            module->setSelected (true);
            editor.selection.selectedModules.push_back (module);
        }
    }

    bool perform (juce::UndoableAction* action)
    {
        undoManager.beginNewTransaction();
        return undoManager.perform (action);
    }

    bool rootHolds (const Module* module) const
    {
        return std::find (root.modules->begin(), root.modules->end(), module) != root.modules->end();
    }

    bool editorShows (const Module* module) const
    {
        return module->getParentComponent() == &editor;
    }

    /** Whether a strip and a mixer channel exist for that id. */
    bool stripExists (int id) const
    {
        const auto& strips = editor.mixerPanel->strips;
        const auto& channels = Mixer::getInstance()->channels;
        const bool strip = std::any_of (strips.begin(), strips.end(), [id] (auto* s) { return s->id == id; });
        const bool channel = std::any_of (channels.begin(), channels.end(), [id] (auto* c) { return c->id == id; });
        EXPECT_EQ (strip, channel) << "strip and channel of id " << id << " disagree";
        return strip;
    }

    size_t numStrips() const { return editor.mixerPanel->strips.size(); }

    SynthEditor editor { 44100.0, 512 };
    Module& root = *editor.root;
    juce::UndoManager undoManager;
};
