/*
 * Creates the main window's dock panels and central tabs and keeps plain pointers for finding them
 * again. createMainTabs() comes first, its result goes into createPanels(), and that ends by
 * building the remaining panels and restoring the saved layout. Panel contents are handed to the
 * dock manager, while the track viewport and the quick-start screen stay owned here and are merely
 * shown in tabs. At the end deleteShownViews() frees those two and forgetPanels() clears the plain
 * pointers.
 */
#include "ui/main/StudioPanels.h"

#include "app/LogView.h"
#include "app/QuickstartComponent.h"
#include "app/docking/DockLayoutStore.h"
#include "app/docking/DockManager.h"
#include "graph/PrefabFactory.h"
#include "project/Project.h"
#include "scripting/JavaScriptEditorComponent.h"
#include "ui/arrangement/TrackNavigator.h"
#include "ui/main/AudioRefHolder.h"
#include "ui/main/MainComponent.h"
#include "ui/main/MixerDockContent.h"
#include "ui/main/QuickstartConnection.h"
#include "ui/main/StudioArrangement.h"
#include "ui/main/ToolsDockContent.h"
#include "ui/patch/SpectrumAnalyzerHolder.h"
#include "ui/patch/SynthEditor.h"
#include "ui/widgets/AudioLevelMeter.h"
#include "ui/widgets/MainTabbedComponent.h"

StudioPanels::StudioPanels (MainComponent& mainComponent)
    : owner (mainComponent)
{
}

StudioPanels::~StudioPanels() = default;

// The caller receives ownership; mainTabs is just an observer and is valid as long as the tabs
// live.
std::unique_ptr<MainTabbedComponent> StudioPanels::createMainTabs (juce::Viewport& editorViewport)
{
    auto tabs = std::make_unique<MainTabbedComponent>();
    mainTabs = tabs.get();
    // The false keeps the tab component from deleting the viewport, which was passed in by
    // reference.
    mainTabs->addTab ("Editor", juce::Colours::grey, &editorViewport, false);
    return tabs;
}

// The dock manager must exist by now, since it is dereferenced without a test.
void StudioPanels::createPanels (std::unique_ptr<juce::Component> propertyView, std::unique_ptr<MainTabbedComponent> centralTabs)
{
    auto& dock = *owner.getDockManager();
    propertiesPanel = dock.createPanel ("properties", "Properties", std::move (propertyView), docking::left);
    editorPanel = dock.createPanel ("editor", "Editor", std::move (centralTabs), docking::right);
    createDockedPanels();
}

// The order counts: the outer columns come first, then the panels that arrange() moves, and the
// saved layout last.
void StudioPanels::createDockedPanels()
{
    auto& dock = *owner.getDockManager();

    // Either pointer may be null, so each is tested.
    for (auto* panel : { propertiesPanel, editorPanel })
        if (panel != nullptr)
            panel->setClosable (false);

    showOrCreateJavaScriptPanel();
    // Runs before the mixer and tools are docked, because it acts only on a root with exactly
    // three children.
    StudioArrangement::sizeColumns (dock);

    if ((mixerDockPanel = dock.createPanel ("mixer", "Mixer", std::make_unique<MixerDockContent> (owner.getMixerPanel()), docking::centre)))
        mixerDockPanel->setClosable (false);

    auto tools = std::make_unique<MainTabbedComponent>();
    // Taken before the tabs are moved into the panel's content, after which the unique_ptr is
    // empty.
    toolsTabs = tools.get();

    if (auto* project = Project::getInstance())
        project->toolsTabs = toolsTabs;

    if ((toolsPanel = dock.createPanel ("tools", "Tools", std::make_unique<ToolsDockContent> (std::move (tools)), docking::centre)))
        toolsPanel->setClosable (false);

    showOrCreateLogPanel();
    showOrCreateLevelMeterPanel();
    showOrCreateSpectrumPanel();

    // The built-in arrangement goes in first, then the stored layout is applied on top of it.
    StudioArrangement::arrange (dock);
    owner.getDockLayoutStore().restore (dock);

    // The restore closes panels the file does not place; their pointers go with them.
    if (dock.findPanel ("javascript") == nullptr)
        javaScriptPanel = nullptr;
}

//==============================================================================
void StudioPanels::openTrackView()
{
    auto* arrangement = owner.getTrackNavigator();
    auto* editor = owner.getPatchEditor();

    // An existing viewport also means that the links and the key listener are in place, so a
    // second call does not add them again. deleteShownViews() resets this.
    if (trackViewport == nullptr)
    {
        trackViewport = std::make_unique<juce::Viewport>();
        trackViewport->setSize (500, 200);
        // The false leaves the arrangement unowned, so destroying the viewport does not delete it.
        trackViewport->setViewedComponent (arrangement, false);
        trackViewport->setScrollBarsShown (true, true);

        // Track bridges (TrackIn) can only be built once the catalogue knows the arrangement.
        PrefabFactory::getInstance()->trackNavigator = arrangement;
        arrangement->patchEditor = editor;
        editor->navigator = arrangement;
        // The arrangement's own key commands come with the arrangement view.
        if (auto* keys = dynamic_cast<juce::KeyListener*> (arrangement))
            owner.getTopLevelComponent()->addKeyListener (keys);
        arrangement->setWantsKeyboardFocus (true);
        arrangement->setMouseClickGrabsKeyboardFocus (true);
        arrangement->toFront (false);
    }

    if (mainTabs == nullptr)
        return;

    // Tabs are found by title, so this must match the title given to addTab() below. When the tab
    // is missing but the viewport still exists, the same viewport goes into a new tab.
    const auto index = mainTabs->getTabNames().indexOf ("Navigator");

    if (index >= 0)
    {
        mainTabs->setCurrentTabIndex (index);
    }
    else
    {
        mainTabs->addTab ("Navigator", juce::Colours::grey, trackViewport.get(), false);
        mainTabs->setCurrentTabIndex (mainTabs->getNumTabs() - 1);
    }

    // JUCE expects a component to be showing before it grabs the keyboard focus.
    if (arrangement->isShowing())
        arrangement->grabKeyboardFocus();
}

// Brings an existing panel to the front, or else creates it in the centre. createContent runs only
// in the second case, so reopening builds no duplicate content; remembered is likewise left as it
// was when the panel exists.
void StudioPanels::showOrCreatePanel (docking::DockablePanel*& remembered, const juce::String& id, const juce::String& title,
                                      const std::function<std::unique_ptr<juce::Component>()>& createContent)
{
    auto* dock = owner.getDockManager();

    if (dock == nullptr)
        return;

    if (auto* existing = dock->findPanel (id))
        return dock->activatePanel (existing);

    remembered = dock->createPanel (id, title, createContent(), docking::centre);
}

void StudioPanels::showOrCreateLevelMeterPanel()
{
    showOrCreatePanel (levelMeterPanel, "level", "Level Meter", [this]
    {
        return std::make_unique<AudioRefHolder<AudioLevelMeter>> (owner.getEngine().inputMeter, std::make_unique<AudioLevelMeter>(),
                                                                  owner.deviceManager.getAudioCallbackLock());
    });
}

void StudioPanels::showOrCreateSpectrumPanel()
{
    // The holder publishes its analyser to the callback and withdraws it under
    // the lock the callback only tries, before the analyser goes.
    showOrCreatePanel (spectrumPanel, "spectrum", "Spektrum", [this] { return std::make_unique<SpectrumAnalyzerHolder> (owner.getEngine()); });
}

void StudioPanels::showOrCreateLogPanel()
{
    showOrCreatePanel (logPanel, "log", "Log", [] { return std::make_unique<LogView>(); });
}

// Differs from showOrCreatePanel() in docking on the right, installing a close handler and moving
// the keyboard focus into the code editor.
void StudioPanels::showOrCreateJavaScriptPanel()
{
    auto* dock = owner.getDockManager();

    if (dock == nullptr)
        return;

    if (auto* existing = dock->findPanel ("javascript"))
    {
        dock->activatePanel (existing);
    }
    else
    {
        // Takes ownership of the raw pointer at once; scriptEditor goes on observing the same
        // object.
        std::unique_ptr<juce::Component> content (createJavaScriptEditorComponent());
        javaScriptPanel = dock->createPanel ("javascript", "JavaScript", std::move (content), docking::right);

        if (javaScriptPanel != nullptr)
        {
            // Closing clears the pointers to the editor, so later calls do not use them. The
            // project's pointer is cleared only if it still names this editor, which spares one
            // set by someone else.
            javaScriptPanel->onClose = [this]
            {
                if (auto* project = Project::getInstance())
                    if (project->scriptEditor == scriptEditor)
                        project->scriptEditor = nullptr;

                scriptEditor = nullptr;
                javaScriptPanel = nullptr;
            };
            dock->activatePanel (javaScriptPanel);
        }
    }

    // scriptEditor is null if no editor was created or its panel was closed; a hidden editor does
    // not take the focus.
    if (scriptEditor != nullptr && scriptEditor->isShowing() && scriptEditor->getCodeEditor() != nullptr)
        scriptEditor->getCodeEditor()->grabKeyboardFocus();
}

// The returned editor belongs to the caller. scriptEditor and the project keep plain pointers to
// it, which the panel's close handler clears.
JavaScriptEditorComponent* StudioPanels::createJavaScriptEditorComponent()
{
    scriptEditor = new JavaScriptEditorComponent();
    scriptEditor->trackNavigator = owner.getTrackNavigator();
    scriptEditor->synthEditor = owner.getPatchEditor();
    scriptEditor->transportDisplay = owner.getTransportDisplay();
    // Held weakly, so a script that asks for the track view after the window has gone has no
    // effect.
    scriptEditor->onOpenTrackView = [safeOwner = juce::Component::SafePointer<MainComponent> (&owner)]
    {
        if (safeOwner != nullptr)
            safeOwner->openTrackView();
    };

    if (auto* project = Project::getInstance())
        project->scriptEditor = scriptEditor;

    return scriptEditor;
}

void StudioPanels::resetDockLayout()
{
    // Only a file of that name is the layout; a folder there is left alone.
    if (! MainComponent::getDockLayoutFile().isDirectory())
        owner.getDockLayoutStore().reset();
}

void StudioPanels::restoreNavigatorAfterOpen()
{
    // Runs once, 150 ms later on the message thread. The window may have closed by then, so the
    // lambda holds it weakly and does not capture this. The tracks are counted when the timer
    // fires, not when it is set.
    juce::Timer::callAfterDelay (150, [safeOwner = juce::Component::SafePointer<MainComponent> (&owner)]
    {
        if (safeOwner == nullptr || safeOwner->getMainTabs() == nullptr)
            return;

        if (auto* arrangement = safeOwner->getTrackNavigator(); arrangement != nullptr && arrangement->getNumTracks() > 0)
            safeOwner->openTrackView();
    });
}

void StudioPanels::openQuickstart()
{
    if (mainTabs == nullptr)
        return;

    // An open tab is selected rather than added twice; the title must match the one passed to
    // addTab() below.
    if (const auto index = mainTabs->getTabNames().indexOf ("Quickstart"); index >= 0)
        return mainTabs->setCurrentTabIndex (index);

    // The screen survives the closing of its tab, so it is built and connected once and shown
    // again later.
    if (quickstart == nullptr)
    {
        quickstart = std::make_unique<QuickstartComponent>();
        connectQuickstart (*quickstart, owner);
    }

    mainTabs->addTab ("Quickstart", juce::Colour (0xff1b1b25), quickstart.get(), false);
    mainTabs->setCurrentTabIndex (mainTabs->getNumTabs() - 1);
}

void StudioPanels::closePianoRollPanel()
{
    if (auto* dock = owner.getDockManager())
        if (auto* panel = dock->findPanel ("pianoroll"))
            dock->closePanel (panel);
}

//==============================================================================
void StudioPanels::deleteShownViews()
{
    // The tabs show these two without owning them, so they are deleted here. The arrangement
    // inside the viewport is not.
    quickstart = nullptr;
    trackViewport = nullptr;
}

// Deletes nothing; it drops pointers to objects owned elsewhere. Afterwards openQuickstart() finds
// no tabs and returns at once.
void StudioPanels::forgetPanels() noexcept
{
    scriptEditor = nullptr;
    mainTabs = toolsTabs = nullptr;
    propertiesPanel = editorPanel = javaScriptPanel = mixerDockPanel = toolsPanel = logPanel = levelMeterPanel = spectrumPanel = nullptr;
}
