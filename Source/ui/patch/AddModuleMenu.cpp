/*
 * Builds the popup menu from the prefab catalogue, one submenu per category, and optionally adds
 * the user's module files. Without a category list the menu comes back empty, user modules
 * included.
 */
#include "ui/patch/AddModuleMenu.h"

#include "graph/PrefabFactory.h"
#include "ui/patch/UserModulesMenu.h"

juce::PopupMenu AddModuleMenu::create (bool isRootEditor, std::vector<juce::File>* userModuleFiles)
{
    juce::PopupMenu menu;
    auto& catalogue = *PrefabFactory::getInstance();

    if (catalogue.categories == nullptr)
        return menu;

    for (const auto& category : *catalogue.categories)
    {
        juce::PopupMenu submenu;

        // Goes through the whole catalogue for each category, so a prefab whose category is not in
        // the list appears nowhere.
        for (const auto& [id, prefab] : catalogue.prefabs)
        {
            if (prefab.category != category)
                continue;

            // Recognised by display name, ignoring case, so renaming these prefabs would lift the
            // restriction to the root editor.
            const bool deviceModule = prefab.name.equalsIgnoreCase ("Audio In") || prefab.name.equalsIgnoreCase ("Audio Out");

            if (deviceModule && ! isRootEditor)
                continue;

            juce::PopupMenu::Item item (prefab.name);
            item.itemID = id;
            item.image = std::make_unique<juce::DrawableImage> (catalogue.getIcon (id));
            submenu.addItem (std::move (item));
        }

        menu.addSubMenu (category, submenu);
    }

    if (userModuleFiles != nullptr)
    {
        // Emptied first so that files from an earlier menu do not remain in the caller's list.
        userModuleFiles->clear();
        juce::PopupMenu userModules;
        UserModulesMenu::build (UserModulesMenu::getFolder(), userModules, *userModuleFiles);

        if (! userModuleFiles->empty())
        {
            menu.addSeparator();
            menu.addSubMenu ("User Modules", userModules);
        }
    }

    return menu;
}
