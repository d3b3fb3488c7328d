#pragma once

#include "PresetManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/** The save, delete and folder actions of an editor's preset row for the
    XML preset manager: an asynchronous name dialog, a warning for factory
    presets, a confirmation before a user preset's file is deleted, and the
    user folder shown in the desktop's file manager.

    Owned by the editor; message thread only. An answer that arrives after
    the owner is gone does nothing. The three ways of asking the user are
    replaceable, so tests answer in place of a person. */
class PresetDialogs
{
public:
    PresetDialogs (PresetManager&, juce::Component& owner);
    ~PresetDialogs();

    /** Asks for a name, pre-filled with the current preset's, and saves on "Save". */
    void showSaveDialog();
    /** Refuses factory presets with a warning; asks before deleting the current user preset. */
    void showDeleteDialog();
    /** Creates the user preset folder when missing and reveals it. */
    void showUserFolder();

    /** What the save dialog does with a confirmed name: an empty name saves
        nothing, a failed write changes nothing. */
    void saveTypedName (const juce::String& typedName);
    /** What the delete dialog does when confirmed. */
    void deleteConfirmed (const juce::String& name);

    /** Opens a folder in the desktop's file manager (xdg-open with an argument list). */
    std::function<void (const juce::File&)> revealFolder;
    /** Shows a message box asynchronously and hands the pressed button's result to the callback. */
    std::function<void (const juce::MessageBoxOptions&, std::function<void (int)>)> showMessageBox;
    /** Shows the save dialog; the callback gets the typed name when "Save" was pressed. */
    std::function<void (const juce::String& initialName, std::function<void (const juce::String&)>)> askForPresetName;

private:
    PresetManager& manager;
    juce::Component& owner;
    std::unique_ptr<juce::AlertWindow> saveWindow;
    /** Answers hold a weak reference and do nothing once this is gone. */
    std::shared_ptr<PresetDialogs*> lifetime;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetDialogs)
};
