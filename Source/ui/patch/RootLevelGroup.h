#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

class Module;

/** The framed, titled box that shows the lifted controls of one composite
    module on the control-surface layer. The user drags it (with the other
    groups of its instrument when Ctrl is held or the composite is itself the
    instrument), resizes it from its corner and drags and restacks the
    controls in it; positions, size and stacking go back into the modules.
    It does not own the controls. Message thread only. */
class RootLevelGroup : public juce::GroupComponent
{
public:
    enum ZOrderAction { bringToFront = 1, bringForward = 2, sendBackward = 3, sendToBack = 4 };

    /** groups is the owner's list of every group (for instrument drags). */
    RootLevelGroup (Module& parentModuleToShow, Module* instrumentRootToUse,
                    const std::vector<std::unique_ptr<RootLevelGroup>>& allGroups);
    ~RootLevelGroup() override;

    /** The resize corner is shown and takes clicks only while unlocked; a
        locked group is not dragged. */
    void setLocked (bool shouldBeLocked);

    /** The stacking menu of a control in the group. */
    void showChildContextMenu (Module* control);

    /** Restacks control by action (1 to 4) among the group's modules sorted by
        zIndex and numbers them 0 ... n - 1; anything else does nothing. */
    void applyZOrderAction (Module* control, int action);

    /** The group's modules in child order, stable-sorted by zIndex. */
    std::vector<Module*> getControlsByZIndex() const;

    bool hitTest (int x, int y) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void resized() override;

    Module* const parentModule;
    Module* const instrumentRoot;

    // Replaces the stacking menu's modal loop (tests); empty: the menu shows.
    std::function<int (const juce::PopupMenu& menu)> chooseMenuItem;

    static constexpr int minimumWidth = 80, minimumHeight = 60, titleHeight = 25, cornerSize = 12;

private:
    bool movesInstrument (const juce::MouseEvent& e) const;
    Module* controlAt (const juce::MouseEvent& e) const;

    const std::vector<std::unique_ptr<RootLevelGroup>>& groups;
    juce::Component* dragTarget = nullptr;
    juce::ComponentDragger dragger;
    juce::ComponentBoundsConstrainer constrainer;
    std::unique_ptr<juce::ResizableCornerComponent> resizer;
    bool locked = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RootLevelGroup)
};
