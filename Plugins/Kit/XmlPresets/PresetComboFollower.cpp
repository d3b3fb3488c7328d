/*
 * Repopulates a preset selector on each change message from the manager; start() registers for
 * these messages and fills the selector once, and the destructor unregisters.
 */
#include "XmlPresets/PresetComboFollower.h"

#include "XmlPresets/SynthEditorParts.h"

PresetComboFollower::PresetComboFollower (juce::ComboBox& comboToFill, PresetManager& managerToFollow)
    : combo (comboToFill), manager (managerToFollow)
{
}

PresetComboFollower::~PresetComboFollower()
{
    if (following)
        manager.removeChangeListener (this);
}

void PresetComboFollower::start()
{
    // Calling start() again only refills, so the listener is registered once.
    if (! following)
        manager.addChangeListener (this);
    following = true;
    refill();
}

void PresetComboFollower::refill()
{
    SynthEditorParts::fillPresetCombo (combo, manager);
}

void PresetComboFollower::changeListenerCallback (juce::ChangeBroadcaster*)
{
    refill();
}
