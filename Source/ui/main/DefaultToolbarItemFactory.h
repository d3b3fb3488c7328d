#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Makes the main toolbar's 18 items: file and edit buttons, the layer
    selector, the sound-source and module buttons and the transport buttons
    (play and record light up). Message thread. */
class DefaultToolbarItemFactory : public juce::ToolbarItemFactory
{
public:
    ~DefaultToolbarItemFactory() override;

    enum ItemIds
    {
        newFile = 1, openFile, saveFile, deleteSelection, settings, undo, redo, layers,
        soundSources, modules, play, stop, pause, record, fastBack, back, forward, fastForward
    };

    static constexpr int numItems = 18;

    void getAllToolbarItemIds (juce::Array<int>& ids) override;
    void getDefaultItemSet (juce::Array<int>& ids) override;
    /** A new item for ids 1 to 18 (the caller owns it); null for any other id. */
    juce::ToolbarItemComponent* createItem (int itemId) override;

    /** The item's 16 x 16 icon; empty (still 16 x 16) for 8 and unknown ids. */
    static std::unique_ptr<juce::Drawable> getImage (int itemId);

    /** The button text of an item; empty for unknown ids. */
    static juce::String getItemText (int itemId);
};
