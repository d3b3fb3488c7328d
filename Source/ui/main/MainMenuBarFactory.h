#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class MainComponent;

/** Makes the main window's menu model; the main component owns it, shows it
    in its menu bar and forwards the menu bar calls to it. The model may keep
    a reference to the main component, which outlives it. Message thread. */
std::unique_ptr<juce::MenuBarModel> createMainMenuBarModel (MainComponent& owner);
