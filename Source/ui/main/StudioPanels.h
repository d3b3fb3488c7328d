#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace docking
{
class DockablePanel;
}

class JavaScriptEditorComponent;
class MainComponent;
class MainTabbedComponent;
class QuickstartComponent;

/** The main window's panels and views: the central tab area with the patch
    editor and the arrangement, the eight dock panels and their built-in or
    saved arrangement, the four panels the View menu brings back, the script
    editor's wiring, the quick-start tab, and the reset of the saved layout.
    It reaches the window's parts (patch editor, arrangement, dock, engine)
    through the main component, which owns it and forwards its panel
    operations here. Message thread. */
class StudioPanels
{
public:
    explicit StudioPanels (MainComponent& owner);
    ~StudioPanels();

    /** The central tab area with the tab "Editor" over the editor's viewport
        (not owned by the tabs); the dock's panel "editor" takes it later. */
    std::unique_ptr<MainTabbedComponent> createMainTabs (juce::Viewport& editorViewport);

    /** Creates the eight panels on the owner's dock ("properties" and
        "editor" from the given contents), arranges them as built in and then
        as the saved layout says. */
    void createPanels (std::unique_ptr<juce::Component> propertyView, std::unique_ptr<MainTabbedComponent> mainTabs);

    void openTrackView();
    void showOrCreateLevelMeterPanel();
    void showOrCreateSpectrumPanel();
    void showOrCreateLogPanel();
    void showOrCreateJavaScriptPanel();
    JavaScriptEditorComponent* createJavaScriptEditorComponent();
    void resetDockLayout();
    void restoreNavigatorAfterOpen();
    void openQuickstart();
    void closePianoRollPanel();

    MainTabbedComponent* getMainTabs() const noexcept { return mainTabs; }
    MainTabbedComponent* getToolsTabs() const noexcept { return toolsTabs; }
    JavaScriptEditorComponent* getScriptEditor() const noexcept { return scriptEditor; }
    QuickstartComponent* getQuickstart() const noexcept { return quickstart.get(); }

    /** Teardown, before the dock goes: deletes the views the tab area shows
        without owning them (quick-start, the arrangement's viewport). */
    void deleteShownViews();
    /** Teardown, after the dock went: forgets what its panels owned. */
    void forgetPanels() noexcept;

private:
    void createDockedPanels();
    /** Activates the panel of that id, or creates it (closable, a tab of the
        first tab node) on new content and remembers it. Nothing without a dock. */
    void showOrCreatePanel (docking::DockablePanel*& remembered, const juce::String& id, const juce::String& title,
                            const std::function<std::unique_ptr<juce::Component>()>& createContent);

    MainComponent& owner;
    MainTabbedComponent* mainTabs = nullptr;            // owned by the panel "editor"
    MainTabbedComponent* toolsTabs = nullptr;           // owned by the panel "tools"
    JavaScriptEditorComponent* scriptEditor = nullptr;  // owned by the panel "javascript"
    docking::DockablePanel *propertiesPanel = nullptr, *editorPanel = nullptr, *javaScriptPanel = nullptr,
                           *mixerDockPanel = nullptr, *toolsPanel = nullptr, *logPanel = nullptr,
                           *levelMeterPanel = nullptr, *spectrumPanel = nullptr;
    std::unique_ptr<juce::Viewport> trackViewport;
    std::unique_ptr<QuickstartComponent> quickstart;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StudioPanels)
};
