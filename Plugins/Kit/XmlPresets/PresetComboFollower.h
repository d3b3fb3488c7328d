#pragma once

#include "XmlPresets/PresetManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** Keeps a synthesizer editor's preset selector in step with the preset
    manager: once started it refills the selector (FACTORY, then USER, the
    current preset shown) whenever the manager's list or current preset
    changes, until it is destroyed with its editor. Message thread only. */
class PresetComboFollower : private juce::ChangeListener
{
public:
    PresetComboFollower (juce::ComboBox&, PresetManager&);
    ~PresetComboFollower() override;

    /** Fills the selector now and follows the manager from here on. */
    void start();

    /** Fills the selector from the manager's current lists. */
    void refill();

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    juce::ComboBox& combo;
    PresetManager& manager;
    bool following = false;

    JUCE_DECLARE_NON_COPYABLE (PresetComboFollower)
};
