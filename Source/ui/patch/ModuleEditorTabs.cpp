/*
 * Decides by the module's dynamic type which editor to show, and selects an open tab in preference
 * to building another where the content can be matched. Document tabs come from the current
 * project, whereas nested patch editors go into the tabs of the editor that opened them. Ownership
 * differs by path: the tab area deletes recorder panels, but sampler, sequencer and nested views
 * are added with the delete flag off and belong elsewhere.
 */
#include "ui/patch/ModuleEditorTabs.h"

#include "engine/AudioRecorderModule.h"
#include "engine/PluginModule.h"
#include "graph/Module.h"
#include "modules/control/GeometryModule.h"
#include "modules/control/StepSequencerModule.h"
#include "modules/sound/SamplerModule.h"
#include "project/Project.h"
#include "ui/patch/AudioRecorderTab.h"
#include "ui/patch/GeometryViewComponent.h"
#include "ui/patch/SampleEditor.h"
#include "ui/patch/SynthEditor.h"
#include "ui/widgets/MainTabbedComponent.h"

namespace
{
    constexpr juce::uint32 nestedTabColour = 0xff333333;  // dark grey
}

void ModuleEditorTabs::openModuleEditor (Module& module)
{
    auto* project = Project::getInstance();
    auto* documentTabs = project != nullptr ? static_cast<juce::TabbedComponent*> (project->toolsTabs) : nullptr;

    // Plug-ins and geometry modules open windows of their own, so they are handled before the
    // check for document tabs and work without a project.
    if (auto* plugin = dynamic_cast<PluginModule*> (&module))
    {
        plugin->openPluginWindow();
        return;
    }

    if (auto* geometry = dynamic_cast<GeometryModule*> (&module))
    {
        GeometryViewComponent::openWindow (*geometry);
        return;
    }

    if (documentTabs == nullptr)
        return;

    if (auto* recorder = dynamic_cast<AudioRecorderModule*> (&module))
    {
        openRecorderTab (*documentTabs, *recorder);
        return;
    }

    juce::Component* content = nullptr;
    juce::String title;
    bool searchExisting = true;

    if (auto* sampler = dynamic_cast<SamplerModule*> (&module))
    {
        content = sampler->getEditor();
        title = "Sample editor";
    }
    else if (auto* sequencer = dynamic_cast<StepSequencerModule*> (&module))
    {
        content = sequencer->getSequenceEditor();
        title = "Step sequencer";
        searchExisting = false;  // each double-click shows a further tab
    }

    if (content == nullptr)
        return;

    if (searchExisting)
    {
        // The sampler hands out its editor by pointer, so finding the same component in a tab
        // means it is already open.
        for (int k = 0; k < documentTabs->getNumTabs(); ++k)
        {
            if (documentTabs->getTabContentComponent (k) == content)
            {
                documentTabs->setCurrentTabIndex (k);
                return;
            }
        }
    }

    // The false flag keeps the tab area from deleting content that was obtained from the module.
    documentTabs->addTab (title, juce::Colour (nestedTabColour), content, false);
    // addTab appends, so the new tab has the last index: with three tabs open before, it is 3.
    documentTabs->setCurrentTabIndex (documentTabs->getNumTabs() - 1);
}

void ModuleEditorTabs::openRecorderTab (juce::TabbedComponent& documentTabs, AudioRecorderModule& recorder)
{
    for (int k = 0; k < documentTabs.getNumTabs(); ++k)
    {
        if (auto* tab = dynamic_cast<AudioRecorderTab*> (documentTabs.getTabContentComponent (k)))
        {
            // Matched by index rather than by address, so a tab is found again even through
            // another module object with the same index.
            if (tab->getRecorderIndex() == recorder.index)
            {
                documentTabs.setCurrentTabIndex (k);
                return;
            }
        }
    }

    // The module keeps no panel of its own, so the tab area owns this one.
    documentTabs.addTab ("Audio recorder", juce::Colour (nestedTabColour), new AudioRecorderTab (recorder), true);
    documentTabs.setCurrentTabIndex (documentTabs.getNumTabs() - 1);
}

SynthEditor* ModuleEditorTabs::openNestedEditor (SynthEditor& opener, Module& module)
{
    if (opener.tabs != nullptr)
    {
        for (int k = 0; k < opener.tabs->getNumTabs(); ++k)
        {
            if (auto* view = dynamic_cast<juce::Viewport*> (opener.tabs->getTabContentComponent (k)))
            {
                if (auto* nested = dynamic_cast<SynthEditor*> (view->getViewedComponent()))
                {
                    // An open nested editor is recognised by the module it has as root, not by the
                    // tab's title, which two modules could share.
                    if (nested->root.get() == &module)
                    {
                        opener.tabs->setCurrentTabIndex (k);
                        return nested;
                    }
                }
            }
        }
    }

    auto* project = Project::getInstance();
    // Remembered here and put back after the build, so that opening a nested editor leaves the
    // project's root as it was.
    auto* projectRoot = project != nullptr ? project->root : nullptr;

    auto* nested = new SynthEditor (opener.sampleRate, opener.bufferSize);
    auto* view = new juce::Viewport();
    view->setSize (500, 200);
    view->setScrollBarsShown (true, true);
    view->setWantsKeyboardFocus (false);
    // The viewport owns the nested editor from here on, and deleting the viewport deletes both.
    view->setViewedComponent (nested, true);

    nested->enginePause = opener.enginePause;
    nested->setModuleRef (&module);
    nested->isRootEditor = false;
    nested->ownsRoot = false;

    // A component has one parent at a time, so adding a child here takes it out of any editor that
    // showed it before.
    for (auto* child : *module.modules)
    {
        child->setVisible (true);
        nested->addAndMakeVisible (child);
    }

    nested->repaint();

    if (project != nullptr)
        project->root = projectRoot;

    // Sharing the opener's tabs lets editors opened from the nested one join the same row, where
    // the search above can find them.
    nested->tabs = opener.tabs;
    nested->addKeyListener (nested);
    // The opener's list keeps the viewport, which is why the tab below is added without ownership;
    // with it, the view would be deleted twice.
    opener.nestedViews.push_back (view);

    if (opener.tabs != nullptr)
    {
        opener.tabs->addTab (module.getName(), juce::Colour (nestedTabColour), view, false);
        opener.tabs->setCurrentTabIndex (opener.tabs->getNumTabs() - 1);
    }

    nested->resized();
    return nested;
}
