/*
 * Lets the user pick one plug-in from a searchable tree and passes its name to a callback. The
 * description files are read once into a sorted list; every change of the search text builds a new
 * tree from that list, grouped by manufacturer. OK and a double-click on a plug-in both end in
 * confirmSelection, which reports the selected row and closes the window, while Cancel only closes
 * it. The tree view merely points at the root item, so the root is always detached or replaced
 * there before it is deleted.
 */
#include "ui/main/PluginBrowserComponent.h"

#include "project/XmlWellFormedness.h"
#include "ui/main/PluginBrowserItems.h"

#include <algorithm>
#include <map>

void PluginBrowserManufacturerItem::paintItem (juce::Graphics& g, int width, int height)
{
    g.fillAll (juce::Colour (0xff3a3a3a));
    g.setColour (juce::Colour (0xff999999));
    g.setFont (juce::Font (11.0f, juce::Font::bold));
    g.drawText (name, 4, 0, width - 4, height, juce::Justification::centredLeft, true);
}

void PluginBrowserLeafItem::paintItem (juce::Graphics& g, int width, int height)
{
    if (isSelected())
        g.fillAll (juce::Colour (0xff1155cc));

    g.setColour (isSelected() ? juce::Colours::white : juce::Colour (0xffcccccc));
    g.setFont (juce::Font (11.5f));
    g.drawText (description.name, 4, 0, width - 4, height, juce::Justification::centredLeft, true);
}

void PluginBrowserLeafItem::itemDoubleClicked (const juce::MouseEvent&)
{
    // Selects this row and deselects the others first, because confirmSelection asks the tree what
    // is selected.
    setSelected (true, true);
    owner.confirmSelection();
}

//==============================================================================
PluginBrowserComponent::PluginBrowserComponent()
{
    searchBox.setTextToShowWhenEmpty ("Search...", juce::Colours::grey);
    searchBox.addListener (this);
    tree.setRootItemVisible (false);
    tree.setMultiSelectEnabled (false);
    tree.setColour (juce::TreeView::backgroundColourId, juce::Colour (0xff282828));
    okButton.onClick = [this] { confirmSelection(); };
    cancelButton.onClick = [this] { closeWindow(); };

    addAndMakeVisible (searchBox);
    addAndMakeVisible (tree);
    addAndMakeVisible (okButton);
    addAndMakeVisible (cancelButton);

    // No descriptions are loaded yet, so this only gives the tree an empty root. The setSize that
    // follows triggers resized, which places the children.
    rebuildTree ({});
    setSize (340, 420);
}

PluginBrowserComponent::~PluginBrowserComponent()
{
    // The root item is destroyed before the tree view, being declared after it, so the view must
    // let go of it first.
    tree.setRootItem (nullptr);
    rootItem.reset();
}

PluginBrowserComponent* PluginBrowserComponent::show (std::function<void (juce::String)> callbackToUse)
{
    auto browser = std::make_unique<PluginBrowserComponent>();
    browser->loadDescriptions (juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".Wirebank/plugins"));
    // The constructor built its tree before the descriptions were read, so it has to be built
    // again.
    browser->rebuildTree ({});
    browser->callback = std::move (callbackToUse);

    // Taken before release hands the browser to the window. The caller must not delete it or use
    // it once the window is gone.
    auto* raw = browser.get();
    juce::DialogWindow::LaunchOptions options;
    options.dialogTitle = "Select Plugin";
    options.dialogBackgroundColour = juce::Colour (0xff383838);
    options.content.setOwned (browser.release());
    options.useNativeTitleBar = true;
    options.resizable = false;
    options.useBottomRightCornerResizer = false;
    options.escapeKeyTriggersCloseButton = true;
    options.launchAsync();
    return raw;
}

void PluginBrowserComponent::loadDescriptions (const juce::File& folder)
{
    descriptions.clear();

    if (folder.isDirectory())
    {
        // The false keeps the search to the folder itself; subfolders are not entered.
        for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*", juce::File::FollowSymlinks::yes))
        {
            const auto read = wirebank::readXmlFile (file);
            juce::PluginDescription description;

            if (read.xml != nullptr && description.loadFromXml (*read.xml) && description.name.isNotEmpty())
                descriptions.push_back (description);
        }
    }

    std::sort (descriptions.begin(), descriptions.end(), [] (const auto& a, const auto& b)
    {
        // The name decides only between equal manufacturers. rebuildTree keeps this order when it
        // fills the groups, so it does not sort the plug-ins again.
        const auto byManufacturer = a.manufacturerName.compareIgnoreCase (b.manufacturerName);
        return byManufacturer != 0 ? byManufacturer < 0 : a.name.compareIgnoreCase (b.name) < 0;
    });
}

void PluginBrowserComponent::rebuildTree (const juce::String& filter)
{
    // The old items live on in rootItem until the assignment further down, when the tree already
    // shows the new root. Any selection is lost with them.
    tree.setRootItem (nullptr);
    auto newRoot = std::make_unique<PluginBrowserRootItem>();

    // std::map orders the groups by character codes: upper case before lower.
    std::map<juce::String, std::vector<const juce::PluginDescription*>> groups;

    for (const auto& description : descriptions)
    {
        if (filter.isNotEmpty() && ! description.name.containsIgnoreCase (filter)
            && ! description.manufacturerName.containsIgnoreCase (filter))
            continue;

        // Plug-ins without a manufacturer share the group "Other". The filter looks at the stored,
        // empty name, so typing "other" does not find them by their group. The pointers stay valid
        // because descriptions does not change in here.
        groups[description.manufacturerName.isEmpty() ? juce::String ("Other") : description.manufacturerName].push_back (&description);
    }

    for (const auto& [groupName, members] : groups)
    {
        // Parent items own their sub-items, so deleting the root frees the whole tree.
        auto* group = new PluginBrowserManufacturerItem (groupName);
        newRoot->addSubItem (group);

        for (const auto* description : members)
            group->addSubItem (new PluginBrowserLeafItem (*description, *this));
    }

    tree.setRootItem (newRoot.get());
    rootItem = std::move (newRoot);

    // Opened so that the matches show without a click on each group.
    if (filter.isNotEmpty())
        for (int i = 0; i < rootItem->getNumSubItems(); ++i)
            rootItem->getSubItem (i)->setOpen (true);
}

void PluginBrowserComponent::confirmSelection()
{
    // The cast gives null when nothing or a manufacturer row is selected; the callback is then
    // skipped but the window still closes. An empty callback is tested for because calling it
    // would throw.
    if (tree.getRootItem() != nullptr)
        if (auto* leaf = dynamic_cast<PluginBrowserLeafItem*> (tree.getSelectedItem (0)); leaf != nullptr && callback)
            callback (juce::String (leaf->description.name));

    closeWindow();
}

// Ending the modal state makes the window launched by show delete itself and the browser with it.
// Outside a dialog window this does nothing.
void PluginBrowserComponent::closeWindow()
{
    if (auto* window = findParentComponentOfClass<juce::DialogWindow>())
        window->exitModalState (0);
}

void PluginBrowserComponent::textEditorTextChanged (juce::TextEditor& editor)
{
    if (&editor == &searchBox)
        rebuildTree (searchBox.getText());
}

void PluginBrowserComponent::resized()
{
    // Strips are cut from the edges and the tree takes what is left: at 340 by 420 the inner area
    // is 324 by 404, and the search row, buttons and gaps use 60, leaving the tree 324 by 344.
    auto area = getLocalBounds().reduced (8);
    searchBox.setBounds (area.removeFromTop (24));
    area.removeFromTop (4);
    auto buttons = area.removeFromBottom (28);
    area.removeFromBottom (4);
    cancelButton.setBounds (buttons.removeFromRight (80));
    buttons.removeFromRight (6);
    okButton.setBounds (buttons.removeFromRight (80));
    tree.setBounds (area);
}
