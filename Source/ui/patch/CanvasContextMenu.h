#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

class Module;
class SynthEditor;

/** The patch editor's right-click menus: the pin menu (companions for the
    marked pin of the one selected module), the module menu (pins, duplicate,
    save, MIDI learn) and the canvas menu (add, delete, load, group, save,
    lock, align, recent files). Builds them, picks the one the selection asks
    for, and performs the chosen item on the editor. Message thread; graph
    changes are made under the engine lock. */
class CanvasContextMenu
{
public:
    enum class Kind { pin, module, canvas };

    enum PinItem { addControl = 1, addConstant = 2, addTerminal = 3 };
    enum ModuleItem { addInput = 1, addOutput = 2, duplicate = 3, saveModule = 4, midiLearn = 5 };
    enum CanvasItem { addModule = 1, loadModule = 3, lockToggle = 99, createFromSelection = 98, firstRecentFile = 1000 };

    static constexpr int knobId = 69, constantId = 67, terminalInId = 83, terminalOutId = 84;

    /** The menu for the editor's selection; pinIndex is the last marked pin
        of the one selected module for the pin menu, else -1. */
    static Kind choose (const SynthEditor& editor, int& pinIndex);

    static juce::PopupMenu createPinMenu();
    /** Empty for a catalogue module other than a knob. */
    static juce::PopupMenu createModuleMenu (Module& module);
    /** Reads the recent-files list again first. */
    static juce::PopupMenu createCanvasMenu (const SynthEditor& editor);

    /** Shows the fitting menu at the click position and performs the choice;
        a pin menu closed without a choice opens the canvas menu. */
    static void show (SynthEditor& editor, juce::Point<int> position);

    static void performPinItem (SynthEditor& editor, int item, Module& selected, int pinIndex);
    static void performModuleItem (SynthEditor& editor, int item, Module& selected);
    static void performCanvasItem (SynthEditor& editor, int item, juce::Point<int> position);

    /** Range of a knob added to a pin of moduleName: "Filter" 100...15000 step
        10, then "Mixer" 0...1 step 0.01, then "ADSR" 0...1 for pin "S" and
        0...10 for others, step 0.01; a later match wins. None: the knob's own. */
    struct KnobRange { float minimum, maximum, step; };
    static std::optional<KnobRange> knobRangeFor (const juce::String& moduleName, const juce::String& pinName);

    /** Asks for a module file ("Select module to open") and inserts it at the
        last pointer position, selected; reports a file that does not parse. */
    static void loadModuleFromChooser (SynthEditor& editor);

    /** Inserts the module saved in file; false (logged, shown) when it does
        not parse. */
    static bool insertModuleFile (SynthEditor& editor, const juce::File& file);

    /** Opens the recent file at position (of the list as read for the menu)
        through the full project open, so its side files come with it. */
    static void openRecentFile (SynthEditor& editor, int position);
};
