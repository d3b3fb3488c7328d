#pragma once

#include "KitTestProcessor.h"
#include "Support/TemporaryHome.h"
#include "TablePresets/PresetManager.h"

/** A stand-in plug-in "XY-1" with three factory presets ("Init" first) and a
    temporary home for its preset folder. */
class TablePresetFixture : public TemporaryHomeTest
{
protected:
    TablePresetFixture()
    {
        const auto add = [this] (const char* name, float gain, float cutoff, float steps, float mode)
        {
            manager.addFactoryPreset ({ name, { { "gain", gain }, { "cutoff", cutoff }, { "steps", steps }, { "mode", mode } } });
        };
        add ("Init", 0.0f, 1000.0f, 8.0f, 0.0f);
        add ("Dark", -6.0f, 300.0f, 4.4f, 1.0f);
        add ("Bright", 3.0f, 12000.0f, 16.0f, 0.0f);
        manager.rescanUserPresets();
        manager.setCurrentPresetName ("Init");
    }

    juce::File folder() const { return home().getChildFile (".config/XY-1/Presets"); }

    /** A user preset file holding the given gain, in this plug-in's state format. */
    void writeUserFile (const juce::String& fileName, float gain, const juce::String& rootType = "XY1State")
    {
        juce::ValueTree state (rootType);
        juce::ValueTree parameter ("PARAM");
        parameter.setProperty ("id", "gain", nullptr).setProperty ("value", gain, nullptr);
        state.appendChild (parameter, nullptr);
        // Listing no longer creates the folder, so the fixture makes it for its files.
        ASSERT_TRUE (folder().createDirectory().wasOk());
        ASSERT_TRUE (state.createXml()->writeTo (folder().getChildFile (fileName)));
    }

    KitTestProcessor processor { "XY1State" };
    PresetManager manager { processor.apvts, { "XY-1", ".xy1preset" } };
};
