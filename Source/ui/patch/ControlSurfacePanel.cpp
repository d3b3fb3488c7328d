/*
 * Builds matching dials for the controls of a patch. rebuild walks the top level of the root that
 * rootSource gives; makeTwin creates a catalogue module with the source's id, copies its name,
 * range, value and place, and then joins the two dials through one value object. twins and
 * mirrored run in parallel, so one index serves both.
 */
#include "ui/patch/ControlSurfacePanel.h"

#include "graph/Module.h"
#include "graph/PrefabFactory.h"
#include "modules/control/DialModule.h"
#include "modules/control/SliderModule.h"

ControlSurfacePanel::ControlSurfacePanel (RootSource rootOfPatch)
    : rootSource (std::move (rootOfPatch))
{
    setOpaque (true);
}

ControlSurfacePanel::~ControlSurfacePanel() = default;

void ControlSurfacePanel::rebuild()
{
    // Cleared before the root is looked up, so that a missing root leaves no twins of an earlier
    // patch behind.
    twins.clear();
    mirrored.clear();

    auto* root = rootSource != nullptr ? rootSource() : nullptr;

    if (root == nullptr || root->modules == nullptr)
        return;

    for (auto* module : *root->modules)
    {
        auto* control = dynamic_cast<DialModule*> (module);

        if (control == nullptr || ! control->isPrefab || control->getLayer() != Module::CONTROLS)
            continue;

        // A control for which no twin can be made is left out of both vectors, which keeps their
        // indexes aligned.
        if (auto twin = makeTwin (*control, *root))
        {
            addAndMakeVisible (twin.get());
            twins.push_back (std::move (twin));
            mirrored.emplace_back (control);
        }
    }

    repaint();
}

std::unique_ptr<DialModule> ControlSurfacePanel::makeTwin (DialModule& source, const Module& root) const
{
    std::unique_ptr<Module> made (PrefabFactory::getInstance()->getPrefab (source.getId(), static_cast<float> (root.sampleRate),
                                                                          root.bufferSize));
    std::unique_ptr<DialModule> twin (dynamic_cast<DialModule*> (made.get()));

    if (twin == nullptr)
        return nullptr;  // `made` still owns whatever the catalogue built

    // twin holds the same object by now; without this release both pointers would delete it.
    made.release();
    twin->setName (source.getName());

    if (dynamic_cast<SliderModule*> (&source) != nullptr)
    {
        // The slider has no range setters of its own: members, property values and dial range directly.
        twin->minimum = source.minimum;
        twin->maximum = source.maximum;
        twin->stepSize = source.stepSize;
        twin->minimumValue = static_cast<double> (source.minimum);
        twin->maximumValue = static_cast<double> (source.maximum);
        twin->stepSizeValue = static_cast<double> (source.stepSize);

        if (source.maximum > source.minimum)
            twin->dial.setRange (source.minimum, source.maximum, juce::jmax (0.0f, source.stepSize));
    }
    else
    {
        twin->setMinimum (source.minimum);
        twin->setMaximum (source.maximum);
        twin->setStepSize (source.stepSize);
    }

    twin->setValue (source.value.load());

    // The layer first: changing it makes a control deaf to clicks until the next lock.
    twin->setCurrentLayer (Module::CONTROLS);
    twin->setLocked (true);
    twin->setTopLeftPosition (source.uiPosition);

    // Range and skew come before the value object is shared. setRange pulls a dial's value into
    // the new range, and once the object is shared that would change the source's value too.
    twin->dial.setRange (source.dial.getRange(), source.dial.getInterval());
    twin->dial.setSkewFactor (source.dial.getSkewFactor());
    twin->dial.getValueObject().referTo (source.dial.getValueObject());
    return twin;
}

DialModule* ControlSurfacePanel::getMirrored (size_t twinIndex) const
{
    return twinIndex < mirrored.size() ? mirrored[twinIndex].getComponent() : nullptr;
}

void ControlSurfacePanel::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff222222));
}
