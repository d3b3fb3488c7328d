#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/** Knows which plug-ins the system may host: owns the format manager through
    which every hosted instance is made, the plug-in names offered for
    selection (filled at start-up from the description files) and the
    known-plug-in list that the manager dialog shows and scans into. Scans run
    in worker processes; when the dialog closes the description folder is
    rewritten from the list. Message thread. */
class PluginManager : public juce::MouseListener
{
public:
    class PluginWindow;

    PluginManager();
    ~PluginManager() override;

    juce::AudioPluginFormatManager& getFormatManager() noexcept { return *formatManager; }

    /** The plug-in names in the order they were added. */
    juce::StringArray getAvailablePlugins() const { return pluginNames; }

    void addPluginName (const juce::String& name) { pluginNames.add (name); }

    /** Adds the name of every description in ~/.Wirebank/plugins, in the
        order the folder listing yields them. */
    void addNamesFromDescriptionFolder();

    /** The names sorted ignoring case, made by the first call and kept: names
        added later are not in it. */
    const juce::StringArray& getPlugins();

    /** Opens the plug-in manager dialog and returns at once (the window, for
        callers that want to close it). The first call fills the known list
        from the description files; every call gives the list a fresh scanner
        that scans in worker processes. When the window closes, the description
        folder is rewritten from the list. */
    juce::DialogWindow* scanPlugins();

    /** The known list, once scanPlugins has made it. */
    std::shared_ptr<juce::KnownPluginList> getKnownList() const { return knownList; }

    void mouseDown (const juce::MouseEvent&) override {}

    JUCE_DECLARE_SINGLETON (PluginManager, false)

private:
    std::unique_ptr<juce::AudioPluginFormatManager> formatManager;
    juce::StringArray pluginNames;
    std::unique_ptr<juce::StringArray> sortedNames;
    std::shared_ptr<juce::KnownPluginList> knownList;

    JUCE_DECLARE_NON_COPYABLE (PluginManager)
};

/** The window of a hosted plug-in's editor; its close button calls onClose. */
class PluginManager::PluginWindow : public juce::DocumentWindow
{
public:
    PluginWindow (const juce::String& title, juce::Colour background, int buttons);

    void closeButtonPressed() override;

    std::function<void()> onClose;
};
