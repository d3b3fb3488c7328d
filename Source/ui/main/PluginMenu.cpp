/*
 * Turns a folder of plug-in description files into a popup menu grouped by manufacturer. build()
 * sorts the files, parses them into descriptions and then fills the sub-menus. The menu and the
 * names behind its items leave together in one object, so findName() can resolve an item chosen
 * later.
 */
#include "ui/main/PluginMenu.h"

#include "engine/PluginDescriptionFolder.h"
#include "project/XmlWellFormedness.h"
#include "ui/patch/UserModulesMenu.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>

juce::File PluginMenu::getDefaultFolder()
{
    return PluginDescriptionFolder::getFolder();
}

PluginMenu PluginMenu::build (const juce::File& folder)
{
    PluginMenu result;

    if (! folder.isDirectory())
        folder.createDirectory();

    if (! folder.isDirectory())
        return result;

    auto files = folder.findChildFiles (juce::File::findFiles, false, "*");
    UserModulesMenu::sortEntries (files);

    juce::Array<juce::PluginDescription> descriptions;

    for (const auto& file : files)
    {
        const auto read = wirebank::readXmlFile (file);

        if (read.xml == nullptr)
            continue;

        juce::PluginDescription description;
        description.loadFromXml (*read.xml);
        descriptions.add (description);
    }

    // The map sorts its keys, so this array is what keeps the manufacturers in order of first
    // appearance.
    juce::StringArray manufacturers;   // in order of first appearance, compared exactly
    std::map<juce::String, juce::PopupMenu> submenus;

    for (const auto& description : descriptions)
        if (! manufacturers.contains (description.manufacturerName))
            manufacturers.add (description.manufacturerName);

    // The number returned by names.add() becomes the item's id, which ties the two together.
    for (const auto& description : descriptions)
        submenus[description.manufacturerName].addItem (result.names.add (description.name), description.name);

    for (const auto& manufacturer : manufacturers)
        result.menu.addSubMenu (manufacturer, submenus[manufacturer], true);

    return result;
}
