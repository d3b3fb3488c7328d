#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

class Module;

/** The patch editor's hit testing and selection state for the modules, pins
    and cables of the container shown on the canvas. Owned by the editor,
    which sets root and layer. All points are in canvas coordinates (the
    parent of the child modules). Message thread only; takes no lock. */
class SelectionModel
{
public:
    /** Result of checkForHitAndSelect: nothing selected, or modules selected
        (the editor's interaction mode for moving them). */
    static constexpr int nothingSelected = 0;
    static constexpr int modulesSelected = 3;

    /** Marks the first pin under p in each child module (square edges included). */
    void checkForPinSelection (juce::Point<int> p);

    /** The first selected child of root; null when none or root is null. */
    Module* getSelectedModule() const;

    /** Updates the module selection for a click at p; exclusive is true for a
        left click. Returns modulesSelected when the selection is not empty. */
    int checkForHitAndSelect (juce::Point<int> p, bool shift, bool exclusive);

    /** Selects exactly the cables whose stroke contains p. */
    void checkForConnectionSelect (juce::Point<int> p);

    std::vector<Module*> selectedModules;  // in the order selected; not owned
    Module* root = nullptr;
    int layer = 0;

private:
    void deselectAll();
};
