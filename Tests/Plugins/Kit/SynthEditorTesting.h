#pragma once

#include "XmlPresets/PresetDialogs.h"

#include "Support/TemporaryHome.h"

/** What the editor tests of the XML-preset synthesizers share: the preset
    selector's entries as text and a fixture whose dialogs are answered by
    the test instead of a person. */
namespace SynthEditorTesting
{
    /** "HEADING:" for section headings, "id=name" for items. */
    inline juce::StringArray itemsOf (juce::ComboBox& combo)
    {
        juce::StringArray entries;
        for (juce::PopupMenu::MenuItemIterator it (*combo.getRootMenu()); it.next();)
        {
            const auto& item = it.getItem();
            entries.add (item.isSectionHeader ? item.text + ":" : juce::String (item.itemID) + "=" + item.text);
        }
        return entries;
    }

    /** Records the titles of the message boxes and the folders revealed; the
        last box's answer waits in pendingAnswer. */
    class PresetDialogsTest : public TemporaryHomeTest
    {
    protected:
        void watch (PresetDialogs& dialogs)
        {
            dialogs.showMessageBox = [this] (const juce::MessageBoxOptions& options, std::function<void (int)> onResult)
            {
                shown.add (options.getTitle());
                pendingAnswer = std::move (onResult);
            };
            dialogs.revealFolder = [this] (const juce::File& revealedFolder) { revealed.add (revealedFolder.getFullPathName()); };
        }

        juce::StringArray shown, revealed;
        std::function<void (int)> pendingAnswer;
    };
}
