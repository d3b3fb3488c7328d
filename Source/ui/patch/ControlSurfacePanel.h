#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

class DialModule;
class Module;

/** The control surface as a panel of its own: a locked twin of every knob
    and slider on the top level of the patch, at the control's place on the
    control-surface layer. A twin's dial shares its value object with the
    control it mirrors, so both dials always show one value; since a slider
    follows its value object without telling its listeners, moving a twin
    never changes the mirrored module's value or output.

    The twins are fresh catalogue modules owned by the panel, never part of
    the patch. Message thread only. */
class ControlSurfacePanel : public juce::Component
{
public:
    /** Gives the patch's current root module, or null while there is none. */
    using RootSource = std::function<Module*()>;

    explicit ControlSurfacePanel (RootSource rootOfPatch);
    ~ControlSurfacePanel() override;

    /** Drops the old twins and makes new ones from the patch as it is now. */
    void rebuild();

    /** The twins in the order of the patch's top level. */
    const std::vector<std::unique_ptr<DialModule>>& getTwins() const noexcept { return twins; }

    /** The module a twin mirrors; null once that module is gone. */
    DialModule* getMirrored (size_t twinIndex) const;

    void paint (juce::Graphics& g) override;

private:
    std::unique_ptr<DialModule> makeTwin (DialModule& mirrored, const Module& root) const;

    RootSource rootSource;
    std::vector<std::unique_ptr<DialModule>> twins;
    std::vector<juce::Component::SafePointer<DialModule>> mirrored;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ControlSurfacePanel)
};
