/*
 * Supplies a toolbar with its items by id: the id lists, the text, the icon and the component
 * itself. Everything relies on the ids running from 1 to numItems without gaps, since the lists
 * count through them and the texts are looked up by position.
 */
#include "ui/main/DefaultToolbarItemFactory.h"

#include "ui/main/ToolbarComboBox.h"
#include "ui/main/ToolbarIcons.h"
#include "ui/main/TransportToolbarButton.h"

DefaultToolbarItemFactory::~DefaultToolbarItemFactory() = default;

void DefaultToolbarItemFactory::getAllToolbarItemIds (juce::Array<int>& ids)
{
    for (int id = 1; id <= numItems; ++id)
        ids.add (id);
}

void DefaultToolbarItemFactory::getDefaultItemSet (juce::Array<int>& ids)
{
    getAllToolbarItemIds (ids);
}

juce::String DefaultToolbarItemFactory::getItemText (int itemId)
{
    // The order must follow ItemIds: play is 11 and reads texts[10], "Play". A new id needs a text
    // here and a higher numItems.
    static const char* const texts[] = { "New", "Open", "Save", "Delete", "Settings", "Undo", "Redo",
                                         "Custom Toolbar Item", "Sound sources", "Modules", "Play", "Stop",
                                         "Pause", "Record", "Fast back", "Back", "Forward", "Fast forward" };
    return itemId >= 1 && itemId <= numItems ? juce::String (texts[itemId - 1]) : juce::String();
}

std::unique_ptr<juce::Drawable> DefaultToolbarItemFactory::getImage (int itemId)
{
    auto drawable = std::make_unique<juce::DrawableImage> (ToolbarIcons::getIcon (itemId));
    // Sets the drawable's size explicitly, so it does not depend on the image's content.
    drawable->setBoundingBox (juce::Rectangle<float> (0.0f, 0.0f, (float) ToolbarIcons::iconSize, (float) ToolbarIcons::iconSize));
    return drawable;
}

juce::ToolbarItemComponent* DefaultToolbarItemFactory::createItem (int itemId)
{
    if (itemId < 1 || itemId > numItems)
        return nullptr;

    if (itemId == layers)
        return new ToolbarComboBox (itemId);

    if (itemId == play || itemId == record)
        return new TransportToolbarButton (itemId, getItemText (itemId),
                                           juce::Colour (itemId == play ? 0xff32c850 : 0xffdc2828),
                                           getImage (itemId), getImage (itemId));

    // The normal and the toggled-on image are the same icon, but the button owns each drawable, so
    // two separate ones are made.
    return new juce::ToolbarButton (itemId, getItemText (itemId), getImage (itemId), getImage (itemId));
}
