#pragma once

#include "ui/patch/RootLevelGroup.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>
#include <vector>

class Module;

/** The controls of sub-patches that are shown at the top level on the
    control-surface layer: collects every control flagged "display at root"
    below the current root (not those directly in it), lifts them into one
    RootLevelGroup per composite module on the canvas, and puts each back
    where it came from (parent, position, layer) when the layer changes.
    Message thread only. */
class RootLevelControls
{
public:
    /** A lifted control and where it came from. */
    struct Proxy
    {
        // Weak: a control or parent deleted while lifted is skipped on the way back.
        juce::Component::SafePointer<Module> module;
        juce::Component::SafePointer<juce::Component> homeParent;
        juce::Point<int> homePosition;
        int homeLayer = 0;
    };

    /** The liftable controls per composite, in the patch's depth-first
        order, with each composite's nearest instrument (itself or above). */
    struct Collected
    {
        std::vector<std::pair<Module*, std::vector<Module*>>> controls;
        std::map<Module*, Module*> instrumentRoots;
    };

    static Collected collect (Module* root);

    ~RootLevelControls();

    /** Lifts the controls below root into groups on canvas, given the lock. */
    void build (juce::Component& canvas, Module* root, bool locked);

    /** Puts every lifted control back and deletes the groups. */
    void tearDown();

    /** Applies the lock to every group's resize corner and to the controls. */
    void setLocked (bool locked);

    const std::vector<std::unique_ptr<RootLevelGroup>>& getGroups() const noexcept { return groups; }
    const std::vector<Proxy>& getProxies() const noexcept { return proxies; }

    static constexpr int margin = 10, top = 25, gap = 5, minimumGroupWidth = 150;

private:
    std::vector<Proxy> proxies;
    std::vector<std::unique_ptr<RootLevelGroup>> groups;
};
