/*
 * Nodes for a juce::TreeView of plug-ins: a root that paints nothing, group rows for manufacturers
 * and leaf rows for plug-ins. The groups and leaves report their own row heights and paint
 * themselves. A leaf carries a copy of its plug-in's description and a reference to the browser it
 * belongs to.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class PluginBrowserComponent;

/** The hidden root of the plug-in browser's tree. */
class PluginBrowserRootItem : public juce::TreeViewItem
{
public:
    bool mightContainSubItems() override { return true; }
    juce::String getUniqueName() const override { return "pbroot"; }
    void paintItem (juce::Graphics&, int, int) override {}
};

/** One manufacturer's group ("Other" for none). */
class PluginBrowserManufacturerItem : public juce::TreeViewItem
{
public:
    explicit PluginBrowserManufacturerItem (const juce::String& groupName) : name (groupName) {}

    bool mightContainSubItems() override { return true; }
    juce::String getUniqueName() const override { return name; }
    int getItemHeight() const override { return 20; }
    void paintItem (juce::Graphics& g, int width, int height) override;

    const juce::String name;
};

/** One plug-in; a double click confirms it. */
class PluginBrowserLeafItem : public juce::TreeViewItem
{
public:
    PluginBrowserLeafItem (const juce::PluginDescription& descriptionToShow, PluginBrowserComponent& ownerToUse)
        : description (descriptionToShow), owner (ownerToUse) {}

    bool mightContainSubItems() override { return false; }
    /* Identified by file or identifier rather than by display name, so two plug-ins that share a
       name still differ when their files do. */
    juce::String getUniqueName() const override { return description.fileOrIdentifier; }
    int getItemHeight() const override { return 18; }
    void paintItem (juce::Graphics& g, int width, int height) override;
    void itemDoubleClicked (const juce::MouseEvent&) override;

    const juce::PluginDescription description;

private:
    /* Not owned: the browser must outlive its leaves. */
    PluginBrowserComponent& owner;
};
